#include "convert/WordRecordWriter.h"

#include "convert/DataWords.h"
#include "convert/HexRuns.h"
#include "convert/OutputLine.h"

namespace {

// ":", count, address, type, 4 characters per word, then what the line held
// after them (the checksum in a record), CR LF.
constexpr size_t kMaxLine = 1 + 2 + kMaxHex32 + 2 + 127 * 4 + kMaxRecordDigits + 1 + 2;

std::uint8_t ChecksumFor(unsigned sum) { return static_cast<std::uint8_t>(0x100 - (sum & 0xFF)); }

unsigned SumOfWord(std::uint16_t word) { return (word >> 8) + (word & 0xFFu); }

}  // namespace

std::optional<Problem> WordRecordWriter::Write(const Record& record, const Placement& placement, ProblemSink&) {
  if (placement.Splits(record)) {
    WritePiece(record, WordAddressOf(placement.firstAddress), 0, placement.firstBytes);
    WritePiece(record, WordAddressOf(placement.secondAddress), placement.firstBytes,
               record.ByteCount() - placement.firstBytes);
  } else {
    WriteAsRead(record, placement);
  }
  return std::nullopt;
}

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
  OutputLine<kMaxLine> oneLineForWrite(desFile_);
  char* const begin = oneLineForWrite.Begin();
  char* out = begin;
  *out++ = ':';
  out = FormatHexByte(static_cast<std::uint8_t>(bytes), out);
  const auto address = static_cast<std::uint16_t>(wordAddress & 0xFFFF);
  out = FormatHexWord(address, out);
  out = Append(out, record.TypeField());
  out = WriteDataWords<false>(record.text, kDataAt + 2 * firstByte, bytes / 2, out);
  if (bytes % 2 == 1) out = Append(out, {record.DataDigits(firstByte + bytes - 1), 2});
  const unsigned sum = static_cast<unsigned>(bytes) + SumOfWord(address) + HexByte(record.text.data() + kTypeAt) +
                       SumOfHexBytes(record.DataDigits(firstByte), 2 * bytes);
  out = FormatHexByte(ChecksumFor(sum), out);
  oneLineForWrite.Write(AppendLineEnd(out));
}

// The record with its word address and swapped words, then the rest of its
// line as it is, or with fixChecksums a whole record's new checksum.
void WordRecordWriter::WriteAsRead(const Record& record, const Placement& placement) {
  const std::uint32_t wordAddress = WordAddressOf(placement.firstAddress);
  if (placement.extended) WriteHighWordIfChanged(wordAddress);
  const size_t words = WordCount(record.count);
  OutputLine<kMaxLine> oneLineForWrite(desFile_);
  char* out = oneLineForWrite.Begin();
  *out++ = ':';
  out = Append(out, record.CountField());
  const char* const addressAt = out;
  out = placement.extended ? FormatHexWord(static_cast<std::uint16_t>(wordAddress & 0xFFFF), out)
                           : FormatHexAtLeast4(wordAddress, out);
  out = Append(out, record.TypeField());
  out = WriteDataWords<false>(record.text, kDataAt, words, out);

  // A whole record's address field is four hex digits, so its word address
  // is four digits too.
  if (fixChecksums_ && record.whole) {
    if (record.count % 2 == 1) out = Append(out, {record.DataDigits(record.ByteCount() - 1), 2});
    const unsigned sum = record.BodySum() - SumOfWord(static_cast<std::uint16_t>(record.address)) +
                         HexByte(addressAt) + HexByte(addressAt + 2);
    out = FormatHexByte(ChecksumFor(sum), out);
    oneLineForWrite.Write(AppendLineEnd(out));
    return;
  }
  const size_t restAt = std::min(kDataAt + 4 * words, record.text.size());
  out = Append(out, record.text.substr(restAt));
  if (!record.RestInFile()) {
    oneLineForWrite.Write(AppendLineEnd(out));
    return;
  }
  oneLineForWrite.Write(out);
  for (std::string_view tail; !(tail = record.restSource->LineText()).empty();) {
    desFile_.WriteString(tail);
    record.restSource->Consume(tail.size());
  }
  desFile_.WriteLineEnd();
}
