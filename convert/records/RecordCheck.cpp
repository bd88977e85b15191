#include "convert/records/RecordCheck.h"

#include "convert/records/HexRuns.h"
#include "convert/records/RecordRules.h"

namespace {

Problem At(const Record& record, ProblemKind kind, size_t position, std::uint8_t value = 0) {
  Problem problem;
  problem.kind = kind;
  problem.line = record.line;
  problem.column = record.Column(position);
  problem.value = value;
  return problem;
}

}  // namespace

std::optional<Problem> CheckFormat(const Record& record) {
  if (record.PassesFormatCheck()) return std::nullopt;
  Problem problem;
  problem.line = record.line;
  return problem;
}

std::optional<Problem> CheckStrictly(const Record& record) {
  if (!record.PassesFormatCheck()) {
    Problem problem = At(record, record.emptyLine ? ProblemKind::emptyLine : ProblemKind::noColon, 0);
    problem.column = 1;
    return problem;
  }
  if (record.colons > 1) {
    Problem problem = At(record, ProblemKind::notHexDigit, 0);
    problem.column = 2;  // the second colon
    return problem;
  }
  // Hex digits only (decoded and summed as they are checked), as long as the
  // count says. Only as many characters as the longest record has are
  // looked at: a line longer than that is a wrong count, whatever follows.
  const std::string_view digits = record.text;
  const std::string_view checked = digits.substr(0, kMaxRecordDigits);
  if (!record.decoded && !AllHexDigits(checked.data(), checked.size())) {
    return At(record, ProblemKind::notHexDigit, FirstNonHexDigit(checked.data(), checked.size()));
  }
  if (digits.size() < kShortestRecordDigits) return At(record, ProblemKind::tooShort, digits.size());
  const size_t expected = kShortestRecordDigits + 2 * size_t{HexByte(digits.data())};
  if (record.RestInFile() || digits.size() != expected) return At(record, ProblemKind::countMismatch, kCountAt);
  // All the bytes, the checksum too, sum to 0. (A record as long as its
  // count says is decoded: an even number of digits, at most a record's.)
  if (record.byteSum != 0) {
    const size_t checksumAt = digits.size() - 2;
    const auto bodySum = static_cast<std::uint8_t>(record.byteSum - HexByte(digits.data() + checksumAt));
    return At(record, ProblemKind::checksumMismatch, checksumAt, ChecksumOf(bodySum));
  }
  const std::uint8_t type = HexByte(record.text.data() + kTypeAt);
  if (record.type == RecordType::other) return At(record, ProblemKind::unknownType, kTypeAt, type);
  if (const int fixed = FixedByteCount(type); record.type != RecordType::data && fixed >= 0 && fixed != record.count) {
    return At(record, ProblemKind::countWrongForType, kCountAt, type);
  }
  if (IsAddressRecord(record.type) && record.address != 0) {
    return At(record, ProblemKind::addressNotZero, kAddressAt, type);
  }
  return std::nullopt;
}

Problem MissingEndOfFile(std::uint64_t lastLine) {
  Problem problem;
  problem.kind = ProblemKind::missingEndOfFile;
  problem.line = lastLine + 1;
  problem.column = 1;
  return problem;
}

Problem NoEndOfFile(std::uint64_t lastLine) {
  Problem problem;
  problem.kind = ProblemKind::noEndOfFile;
  problem.line = lastLine + 1;
  return problem;
}

Problem NoRecord() {
  Problem problem;
  problem.kind = ProblemKind::noRecord;
  return problem;
}
