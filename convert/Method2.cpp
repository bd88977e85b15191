#include <string_view>

#include "convert/HexField.h"
#include "convert/Methods.h"
#include "convert/RecordLine.h"

namespace {

// ":", count, address, type, then 4 characters per word; the rest is copied
// straight from the input.
constexpr size_t kMaxHead = 1 + 2 + kMaxAddressFinal + 2 + kMaxWords * 4;

char* Append(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

void CopyRestOfLine(CStdioFile& sourceFile, CStdioFile& desFile) {
  for (std::string_view rest; !(rest = sourceFile.LineText()).empty();) {
    desFile.WriteString(rest);
    sourceFile.Consume(rest.size());
  }
}

}  // namespace

ConvertResult ConvertLinesMethod2(CStdioFile& sourceFile, CStdioFile& desFile) {
  char oneLineForWrite[kMaxHead];
  RecordFields fields;
  while (sourceFile.ReadLine()) {
    if (!PassesFormatCheck(sourceFile)) return {sourceFile.LineNumber()};
    CutFields(sourceFile, fields);

    char* out = oneLineForWrite;
    *out++ = ':';
    out = Append(out, fields.num);
    out += FormatWordAddress(ParseHexField(fields.address), out);
    out = Append(out, fields.lastLine);
    for (int words = WordCount(fields.num); words > 0; --words) {
      out += TakeSwappedWord(sourceFile, out);
    }
    desFile.WriteString({oneLineForWrite, static_cast<size_t>(out - oneLineForWrite)});
    CopyRestOfLine(sourceFile, desFile);
    desFile.WriteLineEnd();
  }
  return {};
}
