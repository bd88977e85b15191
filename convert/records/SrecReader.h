#pragma once
// Motorola S-records read as memory-image input, every record checked as
// strictly as --strict checks Intel HEX:
//
//   S<type><count><address><data><checksum>
//
// S0 a header (checked, its text ignored); S1, S2, S3 data at 16-, 24- and
// 32-bit addresses; S5, S6 the number of data records so far (checked); S7,
// S8, S9 the end (a start address, ignored), after which only blank lines may
// follow. The count is the bytes of address, data and checksum; the checksum
// the ones' complement of the low byte of the sum of count, address and
// data. Blank lines are skipped; an input without an end record is a warning;
// one without any record a problem.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/Problem.h"
#include "convert/records/HexRuns.h"
#include "convert/records/Pipeline.h"
#include "framework/StdioFile.h"

// Where the data records go: Data takes size bytes (at least 1) from address
// on, from line, the first byte's digits at column, and returns the problem
// that stops the file, if any.
template <class Sink>
concept SrecDataSink = requires(Sink& sink, std::uint64_t address, const std::uint8_t* bytes, size_t size,
                                std::uint64_t line, std::uint16_t column) {
  { sink.Data(address, bytes, size, line, column) } -> std::same_as<std::optional<Problem>>;
};

// The records of an S-record file, one at a time, each checked and decoded:
// what ReadSRecords reads with. Holds one record's memory.
class SrecLines {
 public:
  explicit SrecLines(CStdioFile& sourceFile) : sourceFile_(sourceFile) {}

  // The one-step path: the next line, when it is a sound record (hex
  // digits, as long as its count says, a known type, a right checksum) all
  // in the read buffer, taken straight from the buffer and decoded: true.
  // False, having read nothing, for any other line.
  bool TakeSoundLine() {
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
    Taken(type, static_cast<size_t>(count));
    return true;
  }

  // The line read last (ReadLine; not blank), checked and decoded: its
  // problem, if any.
  std::optional<Problem> TakeLine();

  // Of the record taken last: whether it holds data (S1, S2, S3), and then
  // its address, its data bytes (maybe none) and the column of their digits.
  bool IsData() const { return type_ >= 1 && type_ <= 3; }
  std::uint64_t Address() const {
    // Big-endian, 2 to 4 bytes after the count.
    std::uint64_t address = std::uint64_t{bytes_[1]} << 8 | bytes_[2];
    if (addressBytes_ >= 3) address = address << 8 | bytes_[3];
    if (addressBytes_ == 4) address = address << 8 | bytes_[4];
    return address;
  }
  const std::uint8_t* DataBytes() const { return bytes_ + 1 + addressBytes_; }
  size_t DataSize() const { return count_ - addressBytes_ - 1; }
  std::uint16_t DataColumn() const { return static_cast<std::uint16_t>(kCountAt + 2 * (1 + addressBytes_) + 1); }

  // What the record taken last, not one of data, does: a record count
  // compared, the end noted. Its problem, if any.
  std::optional<Problem> TakeOther(std::uint64_t line);

  bool Ended() const { return ended_; }

  // Counts records data records taken past this reader (TakeSoundSRecords,
  // records/SoundRuns.h).
  void CountDataRecords(std::uint64_t records) { dataRecords_ += records; }

 private:
  // The digits after "S" and the type digit of the longest record: a count
  // of 255 bytes, and the count itself.
  static constexpr size_t kMaxDigits = 2 * 256;
  // The characters held of a line: one more, so that a longer line shows.
  static constexpr size_t kHeld = 2 + kMaxDigits + 1;
  // Where the count's digits start, from column 1.
  static constexpr size_t kCountAt = 2;
  // The shortest record line: "S", the type, count, a 16-bit address,
  // checksum, LF.
  static constexpr size_t kShortestLine = 2 + 2 * 4 + 1;
  // The bytes of the address of each type; 0 for S4, which does not exist.
  static constexpr unsigned kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

  // A checked record of type, its count bytes decoded in bytes_ (after the
  // count), is the one taken last.
  void Taken(unsigned type, size_t count) {
    type_ = type;
    count_ = count;
    addressBytes_ = kAddressBytes[type];
    if (IsData()) ++dataRecords_;
  }

  CStdioFile& sourceFile_;
  char text_[kHeld];
  std::uint8_t bytes_[kMaxDigits / 2];
  unsigned type_ = 0;
  size_t count_ = 0;
  unsigned addressBytes_ = 0;
  std::uint64_t dataRecords_ = 0;
  bool ended_ = false;
};

// Reads sourceFile's S-records, their data into data. lineStarted: the
// first line is read already (ReadLine), none of it consumed. Problems go
// to sink; the first that is not a warning stops the file and is returned.
// Holds one record's memory. Throws CFileException.
template <SrecDataSink Sink>
ConvertOutcome ReadSRecords(CStdioFile& sourceFile, bool lineStarted, Sink& data, ProblemSink& sink) {
  SrecLines lines(sourceFile);
  bool recordSeen = false;
  const auto stop = [&sink](const Problem& problem) {
    sink.Report(problem);
    return ConvertOutcome{problem};
  };
  for (bool started = lineStarted;; started = false) {
    if constexpr (SoundRunClient<Sink>) {
      if (!started && !lines.Ended()) {
        if (const std::uint64_t taken = TakeSoundSRecords(sourceFile, data); taken > 0) {
          lines.CountDataRecords(taken);
          recordSeen = true;
        }
      }
    }
    if (started || !lines.TakeSoundLine()) {
      if (!started && !sourceFile.ReadLine()) break;
      if (sourceFile.LineText().empty()) continue;  // a blank line
      recordSeen = true;
      if (std::optional<Problem> problem = lines.TakeLine()) return stop(*problem);
    }
    recordSeen = true;
    if (lines.IsData()) {
      if (lines.DataSize() == 0) continue;
      std::optional<Problem> problem =
          data.Data(lines.Address(), lines.DataBytes(), lines.DataSize(), sourceFile.LineNumber(), lines.DataColumn());
      if (problem) return stop(*problem);
    } else if (std::optional<Problem> problem = lines.TakeOther(sourceFile.LineNumber())) {
      return stop(*problem);
    }
  }
  if (!recordSeen) return stop(NoRecord());
  if (!lines.Ended()) sink.Report(NoEndOfFile(sourceFile.LineNumber()));
  return {};
}
