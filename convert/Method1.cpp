#include <string_view>

#include "convert/HexField.h"
#include "convert/Methods.h"
#include "convert/RecordLine.h"

namespace {

// "@", the address, then " " and 4 characters per word.
constexpr size_t kMaxLine = 1 + kMaxAddressFinal + kMaxWords * 5;

}  // namespace

ConvertResult ConvertLinesMethod1(CStdioFile& sourceFile, CStdioFile& desFile) {
  char oneLineForWrite[kMaxLine];
  RecordFields fields;
  while (sourceFile.ReadLine()) {
    if (!PassesFormatCheck(sourceFile)) return {sourceFile.LineNumber()};
    CutFields(sourceFile, fields);
    if (fields.lastLine == "01") break;

    char* out = oneLineForWrite;
    *out++ = '@';
    out += FormatWordAddress(ParseHexField(fields.address), out);
    for (int words = WordCount(fields.num); words > 0; --words) {
      *out++ = ' ';
      out += TakeSwappedWord(sourceFile, out);
    }
    // The rest of the line (the checksum, an odd last byte) is dropped.
    desFile.WriteString({oneLineForWrite, static_cast<size_t>(out - oneLineForWrite)});
    desFile.WriteLineEnd();
  }
  return {};
}
