#include "convert/records/SrecReader.h"

#include <string_view>

#include "convert/records/HexRuns.h"
#include "convert/records/RecordCheck.h"

namespace {

// The digits after "S" and the type digit of the longest record: a count
// of 255 bytes, and the count itself.
constexpr size_t kMaxDigits = 2 * 256;
// The characters held of a line: one more, so that a longer line shows.
constexpr size_t kHeld = 2 + kMaxDigits + 1;
// Where the count's digits start, from column 1.
constexpr size_t kCountAt = 2;

// The bytes of the address of each type; 0 for S4, which does not exist.
constexpr unsigned kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

Problem At(ProblemKind kind, std::uint64_t line, size_t position, std::uint8_t value = 0) {
  Problem problem;
  problem.kind = kind;
  problem.line = line;
  problem.column = position + 1;
  problem.value = value;
  return problem;
}

class Reader {
 public:
  Reader(CStdioFile& sourceFile, DataRecordSink& data) : sourceFile_(sourceFile), data_(data) {}

  // The problem of one line (not blank), or none.
  std::optional<Problem> TakeLine() {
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
    if (sum != 0xFF) {
      const size_t checksumAt = digits.size() - 2;
      const auto others = static_cast<std::uint8_t>(sum - bytes_[count]);
      return At(ProblemKind::checksumMismatch, line, kCountAt + checksumAt, static_cast<std::uint8_t>(~others));
    }
    return TakeRecord(type, line, count);
  }

  // The one-step path: the next line, when it is a sound record (hex
  // digits, as long as its count says, a known type, a right checksum) all
  // in the read buffer, taken straight from the buffer; then its problem,
  // if any, in problem. False, having read nothing, for any other line.
  bool TakeSoundLine(std::optional<Problem>& problem) {
    const std::string_view ahead = sourceFile_.BytesAhead();
    if (ahead.size() < kShortestLine || ahead[0] != 'S' || ended_) return false;
    const char* const text = ahead.data();
    const char typeDigit = text[1];
    if (typeDigit < '0' || typeDigit > '9' || typeDigit == '4') return false;
    const int count = HexPairValue(text + kCountAt);
    const auto type = static_cast<unsigned>(typeDigit - '0');
    if (count < static_cast<int>(kAddressBytes[type]) + 1) return false;
    const size_t textEnd = kCountAt + 2 * (static_cast<size_t>(count) + 1);  // where the line end must be
    if (textEnd >= ahead.size()) return false;
    size_t lineEnd = 1;
    if (text[textEnd] != '\n') {
      if (text[textEnd] != '\r' || textEnd + 1 == ahead.size() || text[textEnd + 1] != '\n') return false;
      lineEnd = 2;
    }
    // Hex digits alone hold no line end, 0x00 or 0x1A.
    std::uint8_t sum = 0;
    if (!DecodeIfHexDigits(text + kCountAt, textEnd - kCountAt, bytes_, sum) || sum != 0xFF) return false;
    sourceFile_.TakeLine(textEnd, lineEnd);
    if (std::optional<Problem> found = TakeRecord(type, sourceFile_.LineNumber(), static_cast<size_t>(count))) {
      problem = found;
    }
    return true;
  }

  bool Ended() const { return ended_; }

 private:
  // The shortest record line: "S", the type, count, a 16-bit address,
  // checksum, LF.
  static constexpr size_t kShortestLine = 2 + 2 * 4 + 1;

  // What a checked record of type on line, its count bytes decoded in
  // bytes_ (after the count), does: data to the sink, a record count
  // compared, the end noted. Its problem, if any.
  std::optional<Problem> TakeRecord(unsigned type, std::uint64_t line, size_t count) {
    const unsigned addressBytes = kAddressBytes[type];
    // Big-endian, 2 to 4 bytes after the count (0 bytes: no such type).
    std::uint64_t address = std::uint64_t{bytes_[1]} << 8 | bytes_[2];
    if (addressBytes >= 3) address = address << 8 | bytes_[3];
    if (addressBytes == 4) address = address << 8 | bytes_[4];
    const size_t dataBytes = count - addressBytes - 1;
    switch (type) {
      case 1:
      case 2:
      case 3:
        ++dataRecords_;
        if (dataBytes == 0) return std::nullopt;
        return data_.Data(address, bytes_ + 1 + addressBytes, dataBytes, line,
                          static_cast<std::uint16_t>(kCountAt + 2 * (1 + addressBytes) + 1));
      case 5:
      case 6:
        if (address != dataRecords_) {
          Problem problem = At(ProblemKind::srecCountWrong, line, kCountAt + 2);
          problem.value = static_cast<std::uint8_t>('0' + type);
          problem.number = address;
          problem.address = dataRecords_;
          return problem;
        }
        return std::nullopt;
      case 7:
      case 8:
      case 9: ended_ = true; return std::nullopt;
      default: return std::nullopt;  // S0: a header
    }
  }

  static bool AllHexDigitsEven(std::string_view digits) {
    std::uint8_t ignored = 0;
    return digits.size() % 2 == 0 && SumIfHexDigits(digits.data(), digits.size(), ignored);
  }

  CStdioFile& sourceFile_;
  DataRecordSink& data_;
  char text_[kHeld];
  std::uint8_t bytes_[kMaxDigits / 2];
  std::uint64_t dataRecords_ = 0;
  bool ended_ = false;
};

}  // namespace

ConvertOutcome ReadSRecords(CStdioFile& sourceFile, bool lineStarted, DataRecordSink& data, ProblemSink& sink) {
  Reader reader(sourceFile, data);
  bool recordSeen = false;
  const auto stop = [&sink](const Problem& problem) {
    sink.Report(problem);
    return ConvertOutcome{problem};
  };
  for (bool started = lineStarted;; started = false) {
    std::optional<Problem> problem;
    if (!started && reader.TakeSoundLine(problem)) {
      recordSeen = true;
      if (problem) return stop(*problem);
      continue;
    }
    if (!started && !sourceFile.ReadLine()) break;
    if (sourceFile.LineText().empty()) continue;  // a blank line
    recordSeen = true;
    if ((problem = reader.TakeLine())) return stop(*problem);
  }
  if (!recordSeen) {
    const Problem problem = NoRecord();
    sink.Report(problem);
    return {problem};
  }
  if (!reader.Ended()) sink.Report(NoEndOfFile(sourceFile.LineNumber()));
  return {};
}
