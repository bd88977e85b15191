/*
 * Writes the lines that Write in the header does not build itself: records split in two, and odd
 * counts under extended addressing.
 */
#include "convert/words/WordLineWriter.h"

#include <cstring>

namespace {

Problem OddByteCount(const Record& record) {
  Problem problem;
  problem.kind = ProblemKind::oddByteCount;
  problem.line = record.line;
  problem.column = record.Column(kCountAt);
  std::memcpy(problem.text, record.text.data() + kCountAt, 2);
  std::memcpy(problem.text + 2, record.DataDigits(record.ByteCount() - 1), 2);
  return problem;
}

}  // namespace

void WordLineWriter::WriteExtended(const Record& record, Placement placement, ProblemSink& warnings) {
  const size_t words = WordCount(record.count);
  // Extended addressing loses no byte of a whole record: an odd last one
  // becomes a word of its own.
  const bool padLastByte = record.count % 2 == 1 && record.IsWhole();
  if (padLastByte) warnings.Report(OddByteCount(record));
  if (placement.Splits(record)) {
    // With 16 data bytes and firstBytes 4, the first line takes 2 words and the second the other
    // 6. An odd last byte belongs to the end of the record, so the second line alone gets it.
    const size_t firstWords = placement.firstBytes / 2;
    WriteLine(record, WordAddressOf(placement.firstAddress), 0, firstWords, false);
    WriteLine(record, WordAddressOf(placement.secondAddress), firstWords, words - firstWords, padLastByte);
  } else {
    WriteLine(record, WordAddressOf(placement.firstAddress), 0, words, padLastByte);
  }
}

// The byte is the low half of its word, which is written high byte first: 12 34 56 becomes " 3412
// 0056".
char* WordLineWriter::AppendPaddedByte(const char* digits, char* out) {
  out = Append(out, " 00");
  return Append(out, {digits, 2});
}
