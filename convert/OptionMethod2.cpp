#include <algorithm>
#include <cstdint>
#include <string_view>

#include "convert/ExtendedAddress.h"
#include "convert/HexBytes.h"
#include "convert/HexField.h"
#include "convert/OptionMethods.h"
#include "convert/RecordCheck.h"
#include "convert/RecordLine.h"

namespace {

// ":", count, address, type, 4 characters per word, an odd last byte and the
// checksum.
constexpr size_t kMaxLine = 1 + 2 + kMaxAddressFinal + 2 + kMaxWords * 4 + 2 + 2;

// Appends the checksum of the record text written so far, from just after its
// colon (an even number of hex digits).
char* AppendChecksum(char* colon, char* out) {
  FormatHexByte(ChecksumFor(ByteSum({colon + 1, static_cast<size_t>(out - colon - 1)})), out);
  return out + 2;
}

// True when count, address, type and every data byte the count announces are
// on the line, all hex digits: what a record's checksum is made from.
bool HoldsWholeRecord(const RecordText& record) {
  const std::string_view count = record.Field(kCountAt, 2);
  if (count.size() < 2 || FirstNonHexDigit(count) < 2) return false;
  const size_t end = kDataAt + size_t{HexByte(count.data())} * 2;
  const std::string_view body = record.Field(0, end);
  return body.size() == end && FirstNonHexDigit(body) == end;
}

// The linear address records that carry the high 16 bits of the word
// addresses: one before the first data record and one whenever they change.
class HighWordWriter {
 public:
  void WriteIfChanged(std::uint16_t high, CStdioFile& desFile) {
    if (written_ && high == high_) return;
    char line[] = ":02000004HHHHCC";
    FormatHexWord(high, line + 9);
    AppendChecksum(line, line + 13);
    desFile.WriteString({line, sizeof line - 1});
    desFile.WriteLineEnd();
    written_ = true;
    high_ = high;
  }

 private:
  bool written_ = false;
  std::uint16_t high_ = 0;
};

}  // namespace

RecordError ConvertLinesWithOptions2(const ConvertOptions& options, CStdioFile& sourceFile,
                                     CStdioFile& desFile) {
  RecordText record;
  ExtendedAddress extended;
  HighWordWriter highWord;
  bool endOfFileSeen = false;
  char oneLineForWrite[kMaxLine];
  while (sourceFile.ReadLine()) {
    if (const RecordError error = TakeRecord(sourceFile, options.strict, record); !error.Ok()) {
      return error;
    }
    const std::string_view type = record.Field(kTypeAt, 2);
    const bool endOfFile = type == "01";
    endOfFileSeen = endOfFileSeen || endOfFile;
    if (options.extended && extended.TakeAddressRecord(record)) continue;

    char* out = oneLineForWrite;
    *out++ = ':';
    out = Append(out, record.Field(kCountAt, 2));
    const std::string_view address = record.Field(kAddressAt, 4);
    if (options.extended && !endOfFile) {
      const std::uint32_t wordAddress = extended.WordAddress(address);
      highWord.WriteIfChanged(static_cast<std::uint16_t>(wordAddress >> 16), desFile);
      FormatHexWord(static_cast<std::uint16_t>(wordAddress & 0xFFFF), out);
      out += 4;
    } else {
      out += FormatWordAddress(ParseHexField(address), out);
    }
    out = Append(out, type);
    const auto words = static_cast<size_t>(WordCount(record.Field(kCountAt, 2)));
    out = AppendSwappedWords<false>(record, words, out);
    const size_t restAt = std::min(kDataAt + 4 * words, record.size);

    if (options.fixChecksums && HoldsWholeRecord(record)) {
      // The odd last byte, if any, stays in place; the old checksum and
      // anything after it give way to the new one.
      const size_t oddByte = HexByte(record.text) % 2 == 1 ? 2 : 0;
      out = Append(out, record.Field(restAt, oddByte));
      out = AppendChecksum(oneLineForWrite, out);
      desFile.WriteString({oneLineForWrite, static_cast<size_t>(out - oneLineForWrite)});
    } else {
      desFile.WriteString({oneLineForWrite, static_cast<size_t>(out - oneLineForWrite)});
      CopyRecordRest(record, restAt, sourceFile, desFile);
    }
    desFile.WriteLineEnd();
  }
  return options.strict && !endOfFileSeen ? MissingEndOfFile(sourceFile.LineNumber()) : RecordError{};
}
