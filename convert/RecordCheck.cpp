#include "convert/RecordCheck.h"

#include "convert/HexBytes.h"
#include "convert/RecordLine.h"

namespace {

// Count, address, type and checksum: the digits of a record without data.
constexpr size_t kMinRecordDigits = kDataAt + 2;

constexpr std::uint8_t kHighestType = 0x05;

RecordError At(const RecordText& record, RecordProblem problem, size_t position, std::uint8_t value = 0) {
  return {problem, 0, record.Column(position), value};
}

}  // namespace

int FixedCountOfType(std::uint8_t type) {
  switch (type) {
    case 0x01: return 0;
    case 0x02: case 0x04: return 2;
    case 0x03: case 0x05: return 4;
    default: return -1;
  }
}

RecordError CheckRecord(const RecordText& record) {
  if (record.colons > 1) return {RecordProblem::notHexDigit, 0, 2, 0};  // the second colon
  const std::string_view digits = record.From(0);
  if (const size_t bad = FirstNonHexDigit(digits); bad < digits.size()) {
    return At(record, RecordProblem::notHexDigit, bad);
  }
  if (digits.size() < kMinRecordDigits) return At(record, RecordProblem::tooShort, digits.size());
  const std::uint8_t count = HexByte(record.text + kCountAt);
  if (record.longer || digits.size() != kMinRecordDigits + size_t{count} * 2) {
    return At(record, RecordProblem::countMismatch, kCountAt);
  }
  const size_t checksumAt = digits.size() - 2;
  if (ByteSum(digits) != 0) {
    const std::uint8_t expected = ChecksumFor(ByteSum(digits.substr(0, checksumAt)));
    return At(record, RecordProblem::checksumMismatch, checksumAt, expected);
  }
  const std::uint8_t type = HexByte(record.text + kTypeAt);
  if (type > kHighestType) return At(record, RecordProblem::unknownType, kTypeAt, type);
  if (const int fixed = FixedCountOfType(type); fixed >= 0 && fixed != count) {
    return At(record, RecordProblem::countWrongForType, kCountAt, type);
  }
  return {};
}

RecordError TakeRecord(CStdioFile& sourceFile, bool strict, RecordText& record) {
  const std::uint64_t line = sourceFile.LineNumber();
  if (!PassesFormatCheck(sourceFile)) {
    if (!strict) return {RecordProblem::formatCheck, line, 0, 0};
    const bool empty = sourceFile.LineText().empty();
    return {empty ? RecordProblem::emptyLine : RecordProblem::noColon, line, 1, 0};
  }
  ReadRecordText(sourceFile, record);
  if (!strict) return {};
  RecordError error = CheckRecord(record);
  error.line = line;
  return error;
}

RecordError MissingEndOfFile(std::uint64_t lastLine) {
  return {RecordProblem::missingEndOfFile, lastLine + 1, 1, 0};
}
