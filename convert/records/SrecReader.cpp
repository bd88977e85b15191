/*
 * Takes the lines that the header's one-step path declined and finds the first thing wrong with
 * them. TakeLine checks from the line's shape to its checksum, so that later steps can rely on
 * earlier ones, and then hands the record to Taken. TakeOther acts on a record without data,
 * reading the same bytes_, so it must run before another line is taken.
 */
#include "convert/records/SrecReader.h"

#include "convert/records/RecordCheck.h"

namespace {

Problem At(ProblemKind kind, std::uint64_t line, size_t position, std::uint8_t value = 0) {
  Problem problem;
  problem.kind = kind;
  problem.line = line;
  problem.column = position + 1;
  problem.value = value;
  return problem;
}

bool AllHexDigitsEven(std::string_view digits) {
  std::uint8_t ignored = 0;
  return digits.size() % 2 == 0 && SumIfHexDigits(digits.data(), digits.size(), ignored);
}

}  // namespace

std::optional<Problem> SrecLines::TakeLine() {
  const std::uint64_t line = sourceFile_.LineNumber();
  const size_t held = sourceFile_.ReadText(text_, kHeld);
  const std::string_view text(text_, held);
  if (ended_) return At(ProblemKind::srecAfterEnd, line, 0);
  if (text[0] != 'S') return At(ProblemKind::srecNoS, line, 0);
  if (text.size() < 2) return At(ProblemKind::tooShort, line, 1);
  if (text[1] < '0' || text[1] > '9' || text[1] == '4') {
    return At(ProblemKind::srecUnknownType, line, 1, static_cast<std::uint8_t>(text[1]));
  }
  const unsigned type = static_cast<unsigned>(text[1] - '0');
  const std::string_view digits = text.substr(kCountAt, kMaxDigits + 1);
  // An odd number of hex digits fails here with no bad digit to point at, and goes on to the
  // length checks below.
  if (!AllHexDigitsEven(digits)) {
    const size_t bad = FirstNonHexDigit(digits.data(), digits.size());
    if (bad < digits.size()) return At(ProblemKind::notHexDigit, line, kCountAt + bad);
  }
  const unsigned addressBytes = kAddressBytes[type];
  if (digits.size() < 2 * (1 + addressBytes + 1)) return At(ProblemKind::tooShort, line, kCountAt + digits.size());
  const size_t count = HexByte(digits.data());
  if (held == kHeld || digits.size() != 2 * (count + 1) || count < addressBytes + 1) {
    return At(ProblemKind::countMismatch, line, kCountAt);
  }
  std::uint8_t sum = 0;
  DecodeIfHexDigits(digits.data(), digits.size(), bytes_, sum);
  // The checksum is the complement of the other bytes' sum, so the sum over all of them is FF. For
  // S9030000FB it is FE; without bytes_[count], the FB, it is 03, and the checksum reported as
  // right is FC.
  if (sum != 0xFF) {
    const size_t checksumAt = digits.size() - 2;
    const auto others = static_cast<std::uint8_t>(sum - bytes_[count]);
    return At(ProblemKind::checksumMismatch, line, kCountAt + checksumAt, static_cast<std::uint8_t>(~others));
  }
  Taken(type, count);
  return std::nullopt;
}

std::optional<Problem> SrecLines::TakeOther(std::uint64_t line) {
  switch (type_) {
    case 5:
    case 6:
      if (Address() != dataRecords_) {
        Problem problem = At(ProblemKind::srecCountWrong, line, kCountAt + 2);
        problem.value = static_cast<std::uint8_t>('0' + type_);
        problem.number = Address();
        problem.address = dataRecords_;
        return problem;
      }
      return std::nullopt;
    case 7:
    case 8:
    // From here on TakeSoundLine declines, so a further line that is not blank reaches TakeLine
    // and is refused.
    case 9: ended_ = true; return std::nullopt;
    default: return std::nullopt;  // S0: a header
  }
}
