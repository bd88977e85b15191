#include <string_view>

#include "convert/HexField.h"
#include "convert/Methods.h"
#include "convert/RecordLine.h"

namespace {

// ":", count, address, type, 4 characters per word, and a short rest of the
// line with CR LF; a longer rest is copied straight from the input.
constexpr size_t kMaxLine = 1 + 2 + kMaxAddressFinal + 2 + kMaxWords * 4 + kShortRest + 2;

// Writes the record in oneLine as a record with its word address and its
// data words swapped, the rest of the line as it is.
template <class Line>
bool ConvertRecord(Line& oneLine, CStdioFile& desFile) {
  RecordFields fields;
  CutFields(oneLine, fields);

  OutputLine<kMaxLine> oneLineForWrite(desFile);
  char* out = oneLineForWrite.Begin();
  *out++ = ':';
  out = AppendShort(out, fields.num);
  out += FormatWordAddress(ParseHexField(fields.address), out);
  out = AppendShort(out, fields.lastLine);
  out = oneLine.template TakeSwappedWords<false>(WordCount(fields.num), out);
  // The rest: the checksum, preceded by an odd last byte.
  if (char* const end = oneLine.TakeShortRest(out)) {
    end[0] = '\r';
    end[1] = '\n';
    oneLineForWrite.Write(end + 2);
  } else {
    oneLineForWrite.Write(out);
    oneLine.CopyRest(desFile);
    desFile.WriteLineEnd();
  }
  return true;
}

}  // namespace

ConvertResult ConvertLinesMethod2(CStdioFile& sourceFile, CStdioFile& desFile) {
  return ForEachRecord(sourceFile, [&desFile](auto& oneLine) { return ConvertRecord(oneLine, desFile); });
}
