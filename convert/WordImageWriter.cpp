#include "convert/WordImageWriter.h"

#include "convert/DataWords.h"
#include "convert/OutputLine.h"

namespace {

// "@", the address, " " and 4 characters per word (with the padded last
// byte, 128 of them), CR LF.
constexpr size_t kMaxLine = 1 + kMaxHex32 + 128 * 5 + 2;

Problem OddByteCount(const Record& record) {
  Problem problem;
  problem.kind = ProblemKind::oddByteCount;
  problem.line = record.line;
  problem.column = record.Column(kCountAt);
  problem.value = static_cast<std::uint8_t>(record.count);
  const char* last = record.DataDigits(record.ByteCount() - 1);
  problem.text[0] = last[0];
  problem.text[1] = last[1];
  return problem;
}

}  // namespace

std::optional<Problem> WordImageWriter::Write(const Record& record, const Placement& placement,
                                              ProblemSink& warnings) {
  const size_t words = WordCount(record.count);
  // Extended addressing loses no byte of a whole record: an odd last one
  // becomes a word of its own.
  const bool padLastByte = placement.extended && record.whole && record.count % 2 == 1;
  if (padLastByte) warnings.Report(OddByteCount(record));
  if (placement.Splits(record)) {
    const size_t firstWords = placement.firstBytes / 2;
    WriteLine(record, WordAddressOf(placement.firstAddress), 0, firstWords, false);
    WriteLine(record, WordAddressOf(placement.secondAddress), firstWords, words - firstWords, padLastByte);
  } else {
    WriteLine(record, WordAddressOf(placement.firstAddress), 0, words, padLastByte);
  }
  return std::nullopt;
}

void WordImageWriter::WriteLine(const Record& record, std::uint32_t wordAddress, size_t firstWord, size_t words,
                                bool padLastByte) {
  OutputLine<kMaxLine> oneLineForWrite(desFile_);
  char* out = oneLineForWrite.Begin();
  *out++ = '@';
  out = FormatHexAtLeast4(wordAddress, out);
  out = WriteDataWords<true>(record.text, kDataAt + 4 * firstWord, words, out);
  if (padLastByte) {
    const char* last = record.DataDigits(record.ByteCount() - 1);
    out = Append(out, " 00");
    out = Append(out, {last, 2});
  }
  oneLineForWrite.Write(AppendLineEnd(out));
}
