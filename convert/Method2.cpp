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

}  // namespace

ConvertResult ConvertLinesMethod2(CStdioFile& sourceFile, CStdioFile& desFile) {
  return ForEachRecord(sourceFile, [&desFile](auto& oneLine) {
    WriteHead(oneLine, desFile);
    oneLine.CopyRest(desFile);  // the checksum, preceded by an odd last byte
    desFile.WriteLineEnd();
    return true;
  });
}
