#include <algorithm>

#include "convert/ExtendedAddress.h"
#include "convert/HexBytes.h"
#include "convert/HexField.h"
#include "convert/OptionMethods.h"
#include "convert/RecordCheck.h"
#include "convert/RecordLine.h"

namespace {

// "@", the address, then " " and 4 characters per word.
constexpr size_t kMaxLine = 1 + kMaxAddressFinal + kMaxWords * 5;

}  // namespace

RecordError ConvertLinesWithOptions1(const ConvertOptions& options, CStdioFile& sourceFile,
                                     CStdioFile& desFile) {
  RecordText record;
  ExtendedAddress extended;
  char oneLineForWrite[kMaxLine];
  while (sourceFile.ReadLine()) {
    if (const RecordError error = TakeRecord(sourceFile, options.strict, record); !error.Ok()) {
      return error;
    }
    if (record.Field(kTypeAt, 2) == "01") return {};
    if (options.extended && extended.TakeAddressRecord(record)) continue;

    char* out = oneLineForWrite;
    *out++ = '@';
    const std::string_view address = record.Field(kAddressAt, 4);
    out += options.extended ? FormatWideWordAddress(extended.WordAddress(address), out)
                            : FormatWordAddress(ParseHexField(address), out);
    const auto words = static_cast<size_t>(WordCount(record.Field(kCountAt, 2)));
    out = AppendSwappedWords<true>(record, words, out);
    // The rest of the line (the checksum, an odd last byte) is dropped.
    desFile.WriteString({oneLineForWrite, static_cast<size_t>(out - oneLineForWrite)});
    desFile.WriteLineEnd();
  }
  return options.strict ? MissingEndOfFile(sourceFile.LineNumber()) : RecordError{};
}
