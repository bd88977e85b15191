/*
 * Writes the method 2 records that need more than a plain rewrite: extended address records, the
 * two pieces of a split record, and lines longer than the text held at once.
 */
#include "convert/words/WordRecordWriter.h"

#include "convert/records/HexRuns.h"

void WordRecordWriter::WriteHighWord(std::uint16_t high) {
  char line[] = ":02000004HHHHCC\r\n";
  FormatHexWord(high, line + 9);
  // For high word 0001 the sum is 02 + 04 + 01 = 07, so the checksum is F9.
  FormatHexByte(ChecksumOf(0x02 + 0x04 + SumOfWordBytes(high)), line + 13);
  desFile_.WriteString({line, sizeof line - 1});
  highWord_ = high;
}

// bytes data bytes of a whole record from firstByte on, as a record of their
// own at wordAddress (extended: its low 16 bits) with a checksum of its own.
void WordRecordWriter::WritePiece(const Record& record, std::uint32_t wordAddress, size_t firstByte,
                                  size_t bytes) {
  // Must come before the piece, whose own address field has room for the low 16 bits only.
  WriteHighWordIfChanged(wordAddress);
  WriteBuiltLine<kMaxLine>(desFile_, [&](char* out) {
    *out++ = ':';
    out = FormatHexByte(static_cast<std::uint8_t>(bytes), out);
    const auto address = static_cast<std::uint16_t>(wordAddress & 0xFFFF);
    out = FormatHexWord(address, out);
    out = Append(out, record.TypeField());
    out = WriteDataWords<false>(record.text, kDataAt + 2 * firstByte, bytes / 2, out);
    if (bytes % 2 == 1) out = Append(out, {record.DataDigits(firstByte + bytes - 1), 2});
    // Swapping does not change a sum, so the input digits serve. Bytes 12 34 at word address 8000
    // in a type 00 record give 02 + 80 + 00 + 46 = C8, checksum 38.
    std::uint8_t dataSum = 0;
    SumIfHexDigits(record.DataDigits(firstByte), 2 * bytes, dataSum);  // a whole record's digits
    const unsigned sum =
        static_cast<unsigned>(bytes) + SumOfWordBytes(address) + HexByte(record.text.data() + kTypeAt) + dataSum;
    return AppendLineEnd(FormatHexByte(ChecksumOf(sum), out));
  });
}

void WordRecordWriter::WritePieces(const Record& record, Placement placement) {
  WritePiece(record, WordAddressOf(placement.firstAddress), 0, placement.firstBytes);
  WritePiece(record, WordAddressOf(placement.secondAddress), placement.firstBytes,
             record.ByteCount() - placement.firstBytes);
}

void WordRecordWriter::WriteLongLine(const Record& record, std::uint32_t wordAddress, bool lowHalf) {
  WriteBuiltLine<kMaxLine>(desFile_, [&](char* out) {
    out = AppendRecordHead(record.text, record.count, wordAddress, lowHalf, out);
    return Append(out, RestAfterWords(record.text, WordCount(record.count)));
  });
  // The rest of the line is copied as it stands, in as many parts as the source hands out. Consume
  // moves on to the next part, and without it the loop would not end; the line end has to wait
  // until the last one.
  for (std::string_view tail; !(tail = record.restSource->LineText()).empty();) {
    desFile_.WriteString(tail);
    record.restSource->Consume(tail.size());
  }
  desFile_.WriteLineEnd();
}
