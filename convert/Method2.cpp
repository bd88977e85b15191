#include <string_view>

#include "convert/HexField.h"
#include "convert/Methods.h"
#include "convert/RecordLine.h"

namespace {

// ":", count, address, type and 4 characters per word; the rest of the line
// follows it.
constexpr size_t kMaxHead = 1 + 2 + kMaxAddressFinal + 2 + kMaxWords * 4;

// Writes the head of the record in oneLine: everything up to the rest.
template <class Line>
void WriteHead(Line& oneLine, CStdioFile& desFile) {
  RecordFields fields;
  CutFields(oneLine, fields);

  OutputLine<kMaxHead> oneLineForWrite(desFile);
  char* out = oneLineForWrite.Begin();
  *out++ = ':';
  out = Append(out, fields.num);
  out += FormatWordAddress(ParseHexField(fields.address), out);
  out = Append(out, fields.lastLine);
  out = oneLine.template TakeSwappedWords<false>(WordCount(fields.num), out);
  oneLineForWrite.Write(out);
}

void CopyRestOfLine(PiecewiseLine& oneLine, CStdioFile& desFile) {
  CStdioFile& sourceFile = oneLine.File();
  for (std::string_view rest; !(rest = sourceFile.LineText()).empty();) {
    desFile.WriteString(rest);
    sourceFile.Consume(rest.size());
  }
}

}  // namespace

ConvertResult ConvertLinesMethod2(CStdioFile& sourceFile, CStdioFile& desFile) {
  while (sourceFile.ReadLine()) {
    if (!PassesFormatCheck(sourceFile)) return {sourceFile.LineNumber()};
    std::string_view text;
    if (sourceFile.WholeLineText(text)) {
      WholeLine oneLine(text);
      WriteHead(oneLine, desFile);
      desFile.WriteString(oneLine.Rest());
      sourceFile.Consume(text.size());
    } else {
      PiecewiseLine oneLine(sourceFile);
      WriteHead(oneLine, desFile);
      CopyRestOfLine(oneLine, desFile);
    }
    desFile.WriteLineEnd();
  }
  return {};
}
