#include "convert/WordRecordWriter.h"

#include "convert/HexRuns.h"

namespace {

std::uint8_t ChecksumFor(unsigned sum) { return static_cast<std::uint8_t>(0x100 - (sum & 0xFF)); }

unsigned SumOfWord(std::uint16_t word) { return (word >> 8) + (word & 0xFFu); }

}  // namespace


void WordRecordWriter::WriteHighWordIfChanged(std::uint32_t wordAddress) {
  const auto high = static_cast<std::uint16_t>(wordAddress >> 16);
  if (highWordWritten_ && high == highWord_) return;
  char line[] = ":02000004HHHHCC\r\n";
  FormatHexWord(high, line + 9);
  FormatHexByte(ChecksumFor(0x02 + 0x04 + SumOfWord(high)), line + 13);
  desFile_.WriteString({line, sizeof line - 1});
  highWordWritten_ = true;
  highWord_ = high;
}

// bytes data bytes of a whole record from firstByte on, as a record of their
// own at wordAddress (extended: its low 16 bits) with a checksum of its own.
void WordRecordWriter::WritePiece(const Record& record, std::uint32_t wordAddress, size_t firstByte,
                                  size_t bytes) {
  WriteHighWordIfChanged(wordAddress);
  WriteBuiltLine<kMaxLine>(desFile_, [&](char* out) {
    *out++ = ':';
    out = FormatHexByte(static_cast<std::uint8_t>(bytes), out);
    const auto address = static_cast<std::uint16_t>(wordAddress & 0xFFFF);
    out = FormatHexWord(address, out);
    out = Append(out, record.TypeField());
    out = WriteDataWords<false>(record.text, kDataAt + 2 * firstByte, bytes / 2, out);
    if (bytes % 2 == 1) out = Append(out, {record.DataDigits(firstByte + bytes - 1), 2});
    std::uint8_t dataSum = 0;
    SumIfHexDigits(record.DataDigits(firstByte), 2 * bytes, dataSum);  // a whole record's digits
    const unsigned sum = static_cast<unsigned>(bytes) + SumOfWord(address) + HexByte(record.text.data() + kTypeAt) + dataSum;
    out = FormatHexByte(ChecksumFor(sum), out);
    return AppendLineEnd(out);
  });
}

// The record with its word address and swapped words, then the rest of its
// line as it is, or with fixChecksums a whole record's new checksum; or its
// two pieces.
void WordRecordWriter::WriteWithOptions(const Record& record, const Placement& placement) {
  if (placement.Splits(record)) {
    WritePiece(record, WordAddressOf(placement.firstAddress), 0, placement.firstBytes);
    WritePiece(record, WordAddressOf(placement.secondAddress), placement.firstBytes,
               record.ByteCount() - placement.firstBytes);
    return;
  }
  const std::uint32_t wordAddress = WordAddressOf(placement.firstAddress);
  if (placement.extended) WriteHighWordIfChanged(wordAddress);
  std::uint8_t bodySum = 0;
  const bool newChecksum = fixChecksums_ && record.IsWholeWithSum(bodySum);
  WriteBuiltLine<kMaxLine>(desFile_, [&](char* out) {
    *out++ = ':';
    out = Append(out, record.CountField());
    const char* const addressAt = out;
    out = placement.extended ? FormatHexWord(static_cast<std::uint16_t>(wordAddress & 0xFFFF), out)
                             : FormatHexAtLeast4(wordAddress, out);
    out = Append(out, record.TypeField());
    const size_t words = WordCount(record.count);
    out = WriteDataWords<false>(record.text, kDataAt, words, out);
    if (newChecksum) {
      // A whole record's address field is four hex digits, so its word
      // address is four digits too.
      if (record.count % 2 == 1) out = Append(out, {record.DataDigits(record.ByteCount() - 1), 2});
      const unsigned sum = bodySum - SumOfWord(static_cast<std::uint16_t>(record.address)) +
                           HexByte(addressAt) + HexByte(addressAt + 2);
      return AppendLineEnd(FormatHexByte(ChecksumFor(sum), out));
    }
    out = Append(out, record.text.substr(std::min(kDataAt + 4 * words, record.text.size())));
    return record.RestInFile() ? out : AppendLineEnd(out);
  });
  if (!newChecksum && record.RestInFile()) {
    for (std::string_view tail; !(tail = record.restSource->LineText()).empty();) {
      desFile_.WriteString(tail);
      record.restSource->Consume(tail.size());
    }
    desFile_.WriteLineEnd();
  }
}
