#include <string_view>

#include "convert/HexField.h"
#include "convert/Methods.h"
#include "convert/RecordLine.h"

namespace {

// "@", the address, " " and 4 characters per word, CR LF.
constexpr size_t kMaxLine = 1 + kMaxAddressFinal + kMaxWords * 5 + 2;

// Writes the word image line of the record in oneLine. False, writing
// nothing, when the record is the end-of-file record.
template <class Line>
bool ConvertRecord(Line& oneLine, CStdioFile& desFile) {
  RecordFields fields;
  CutFields(oneLine, fields);
  if (fields.lastLine == "01") return false;

  OutputLine<kMaxLine> oneLineForWrite(desFile);
  char* out = oneLineForWrite.Begin();
  *out++ = '@';
  out += FormatWordAddress(ParseHexField(fields.address), out);
  out = oneLine.template TakeSwappedWords<true>(WordCount(fields.num), out);
  // The rest of the line (the checksum, an odd last byte) is dropped.
  *out++ = '\r';
  *out++ = '\n';
  oneLineForWrite.Write(out);
  return true;
}

}  // namespace

ConvertResult ConvertLinesMethod1(CStdioFile& sourceFile, CStdioFile& desFile) {
  while (sourceFile.ReadLine()) {
    if (!PassesFormatCheck(sourceFile)) return {sourceFile.LineNumber()};
    std::string_view text;
    bool goesOn;
    if (sourceFile.WholeLineText(text)) {
      WholeLine oneLine(text);
      goesOn = ConvertRecord(oneLine, desFile);
      sourceFile.Consume(text.size());
    } else {
      PiecewiseLine oneLine(sourceFile);
      goesOn = ConvertRecord(oneLine, desFile);
    }
    if (!goesOn) break;
  }
  return {};
}
