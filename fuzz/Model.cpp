#include "fuzz/Model.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// The line texts the text-mode reader yields. 0x1A ends the input as if the
// file ended there; a line whose first byte is 0x00 ends it as well. CR LF or
// LF ends a line; a 0x00 later in a line ends its text, and the rest of that
// physical line is skipped. One line at a time: Next gives the next line's
// text, false after the last.
class TextLines {
 public:
  explicit TextLines(std::string_view input) : input_(input.substr(0, input.find('\x1A'))) {}

  bool Next(std::string_view& line) {
    if (pos_ >= input_.size() || input_[pos_] == '\0') return false;
    const size_t lf = input_.find('\n', pos_);
    std::string_view physical = input_.substr(pos_, lf == std::string_view::npos ? lf : lf - pos_);
    pos_ = lf == std::string_view::npos ? input_.size() : lf + 1;
    if (lf != std::string_view::npos && !physical.empty() && physical.back() == '\r') {
      physical.remove_suffix(1);
    }
    line = physical.substr(0, physical.find('\0'));
    return true;
  }

 private:
  std::string_view input_;
  size_t pos_ = 0;
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The value of one hex digit.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The byte that the two hex digits at position at of digits spell.
int ByteAt(std::string_view digits, size_t at) { return DigitValue(digits[at]) * 16 + DigitValue(digits[at + 1]); }

// The checksum that makes the bytes spelt by digits (an even number of hex
// digits) sum to 0 mod 256.
unsigned ChecksumFor(std::string_view digits) {
  unsigned sum = 0;
  for (size_t at = 0; at + 1 < digits.size(); at += 2) sum += static_cast<unsigned>(ByteAt(digits, at));
  return (256 - sum % 256) % 256;
}

// value in upper-case hex, at least digits long.
std::string UpperHex(std::uint64_t value, size_t digits) {
  std::string text;
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[value % 16]);
    value /= 16;
  } while (value != 0);
  while (text.size() < digits) text.insert(0, "0");
  return text;
}

// Takes the first n characters of line (what there is when it is shorter).
std::string_view Take(std::string_view& line, size_t n) {
  const std::string_view field = line.substr(0, n);
  line.remove_prefix(field.size());
  return field;
}

// The field copied into a zeroed buffer of bufferSize bytes, then parsed by
// the C library's strtol with base 16.
std::int32_t Parse(std::string_view field, size_t bufferSize) {
  char buffer[8] = {};
  for (size_t i = 0; i < field.size() && i < bufferSize; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    buffer[i] = c < 0x80 ? static_cast<char>(c) : '?';  // outside ASCII: never a digit
  }
  return static_cast<std::int32_t>(std::strtol(buffer, nullptr, 16));
}

// Appends the last two characters of word followed by its first two.
void AppendSwapped(std::string& to, std::string_view word) {
  to += word.substr(word.size() - std::min<size_t>(word.size(), 2));
  to += word.substr(0, 2);
}

// The word address of byteAddress: halved towards zero, modulo 2^32.
std::uint32_t WordAddress(std::int64_t byteAddress) { return static_cast<std::uint32_t>(byteAddress / 2); }

// Digits after the colon of the longest record: count, address, type, 255
// data bytes, checksum.
constexpr size_t kLongestRecord = 2 + 4 + 2 + 255 * 2 + 2;

struct Failure {
  std::uint64_t column;
  std::string text;
};

// The strict verification of text, what follows the colons of a line, in its
// order; the first failure, or none.
std::optional<Failure> Verify(size_t colons, std::string_view text) {
  const auto column = [colons](size_t position) { return colons + position + 1; };
  if (colons > 1) return Failure{2, "not a hex digit"};
  const size_t held = std::min(text.size(), kLongestRecord);
  for (size_t i = 0; i < held; ++i) {
    if (!IsHexDigit(text[i])) return Failure{column(i), "not a hex digit"};
  }
  if (text.size() < 10) return Failure{column(text.size()), "record too short"};
  const int count = ByteAt(text, 0);
  if (text.size() != 10 + 2 * static_cast<size_t>(count)) {
    return Failure{2, "byte count does not match the record length"};
  }
  const size_t checksumAt = text.size() - 2;
  if (ChecksumFor(text) != 0) {
    return Failure{column(checksumAt),
                   "checksum mismatch (expected " + UpperHex(ChecksumFor(text.substr(0, checksumAt)), 2) + ")"};
  }
  const int type = ByteAt(text, 6);
  const std::string typeText = UpperHex(static_cast<std::uint64_t>(type), 2);
  if (type > 5) return Failure{8, "unknown record type " + typeText};
  const int neededCount[] = {-1, 0, 2, 4, 2, 4};
  if (type >= 1 && count != neededCount[type]) {
    return Failure{2, "record type " + typeText + " needs a byte count of " +
                          UpperHex(static_cast<std::uint64_t>(neededCount[type]), 2)};
  }
  if (type >= 2 && (ByteAt(text, 2) != 0 || ByteAt(text, 4) != 0)) {
    return Failure{4, "record type " + typeText + " needs the address 0000"};
  }
  return std::nullopt;
}

// True when count, address, type and all the data bytes the count announces
// are on the line (text, after the colons), every one a hex digit.
bool IsWhole(std::string_view text) {
  if (text.size() < 2 || !IsHexDigit(text[0]) || !IsHexDigit(text[1])) return false;
  const size_t end = 8 + 2 * static_cast<size_t>(ByteAt(text, 0));
  return text.size() >= end && std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), IsHexDigit);
}

// What one output line is made of: one record, or one piece of a record split
// at its segment's end. Its texts are views of the line's.
struct Piece {
  std::int64_t byteAddress = 0;
  std::string count;                    // the count written (method 2)
  // The words as taken from the line, not yet swapped: wordCount of them,
  // word i the four characters of wordsText from 4 * i on (what there is).
  std::string_view wordsText;
  size_t wordCount = 0;
  std::string_view Word(size_t i) const { return wordsText.substr(std::min(4 * i, wordsText.size()), 4); }
  std::string_view oddByte;             // a whole record's odd last byte, or ""
  std::string_view rest;                // what follows the words on the line
  bool computedChecksum = false;        // method 2: oddByte and a new checksum replace rest
};

// A line that passed the format check, cut into its fields by position:
// views of the input's bytes.
struct Line {
  std::uint64_t number = 0;
  size_t colons = 0;         // the leading colons
  std::string_view text;     // what follows them
  std::string_view num;      // the count, 2 characters (fewer where the line runs out)
  std::string_view address;  // 4 characters
  std::string_view type;     // 2 characters
  std::string_view rest;     // all that follows the type
};

// Removes the leading colons of oneLine and cuts the fields from what follows.
Line CutLine(std::uint64_t number, std::string_view oneLine) {
  Line line;
  line.number = number;
  while (line.colons < oneLine.size() && oneLine[line.colons] == ':') ++line.colons;
  line.text = oneLine.substr(line.colons);
  line.rest = line.text;
  line.num = Take(line.rest, 2);
  line.address = Take(line.rest, 4);
  line.type = Take(line.rest, 2);
  return line;
}

enum class Next { line, endOfFile, stop };

class Conversion {
 public:
  explicit Conversion(const ModelRequest& request) : request_(request) {}

  ModelResult Run(std::string_view input) {
    // Room for the output of most inputs at once: a line of words is not
    // much longer than its record.
    result_.output.reserve(2 * input.size() + 64);
    RunLines(input);
    if (request_.warnWhereNotMemory) ReportNotMemory();
    return std::move(result_);
  }

 private:
  void RunLines(std::string_view input) {
    std::uint64_t lineNumber = 0;
    TextLines lines(input);
    for (std::string_view oneLine; lines.Next(oneLine);) {
      const Next next = TakeLine(++lineNumber, oneLine);
      if (next == Next::endOfFile) return;
      if (next == Next::stop) {
        result_.stopped = true;
        return;
      }
    }
    if (request_.strict && !endOfFileRead_) {
      Report(lineNumber + 1, 1, "missing end-of-file record");
      result_.stopped = true;
    }
  }

  // The records, written as the plain methods write them, whose output is not
  // the memory the file describes: the first line of each kind and how many.
  struct NotMemory {
    std::uint64_t first = 0;
    std::uint64_t records = 0;
    void Add(std::uint64_t line) {
      if (records++ == 0) first = line;
    }
  };

  void NoteNotMemory(const Line& line, std::int32_t count, std::int32_t address) {
    const bool addressRecord = line.type == "02" || line.type == "03" || line.type == "04" || line.type == "05";
    if (addressRecord) {
      if (request_.method == 1 || count >= 2) addressRecords_.Add(line.number);  // method 2: a value swapped
      return;
    }
    if (line.type != "00" || count < 1) return;
    if (request_.method == 1 && count % 2 == 1) droppedOddBytes_.Add(line.number);
    if (address % 2 != 0) oddAddresses_.Add(line.number);
  }

  void ReportNotMemory() {
    const auto report = [this](const NotMemory& kind, std::string_view what, std::string_view option) {
      if (kind.records == 0) return;
      result_.problems.push_back(std::string(kModelFileName) + ":" + std::to_string(kind.first) + ": warning: " +
                                 std::string(what) + " (" + std::to_string(kind.records) +
                                 (kind.records == 1 ? " such record); " : " such records); ") + std::string(option));
    };
    report(addressRecords_,
           request_.method == 1 ? "address record (type 02 to 05) written as data"
                                : "address record (type 02 to 05) written with its value's bytes swapped",
           request_.method == 1 ? "--extended reads them as addresses" : "--extended turns them into word addresses");
    report(droppedOddBytes_, "odd byte count, the last byte not written", "--extended writes it as a word of its own");
    report(oddAddresses_, "data record at an odd address, written at the word below",
           "--format writes memory images of any alignment");
  }


  // The steps of one line, in their order, up to the record's conversion.
  Next TakeLine(std::uint64_t lineNumber, std::string_view oneLine) {
    if (oneLine.empty() || oneLine[0] != ':') {
      if (!request_.strict) {
        result_.problems.push_back(std::string(kModelFileName) + ":" + std::to_string(lineNumber) +
                                   ": 请选择正确格式的文件");
      } else {
        Report(lineNumber, 1, oneLine.empty() ? "empty line" : "record does not start with ':'");
      }
      return Next::stop;
    }
    const Line line = CutLine(lineNumber, oneLine);
    if (request_.strict) {
      if (const std::optional<Failure> failure = Verify(line.colons, line.text)) {
        Report(lineNumber, failure->column, failure->text);
        return Next::stop;
      }
    }
    if (line.type == "01") {
      endOfFileRead_ = true;
      if (request_.method == 1) return Next::endOfFile;
    }
    if (request_.extended && TakeAddressRecord(line)) return Next::line;
    return ConvertRecord(line);
  }

  // Writes the record's line or lines: as the plain methods place it, or
  // with extended addressing at base + address, refused at an odd address
  // and split where it runs past the end of its segment.
  Next ConvertRecord(const Line& line) {
    const std::int32_t count = Parse(line.num, 2);
    const std::int32_t parsedAddress = Parse(line.address, 4);
    const bool whole = IsWhole(line.text);
    const bool withBase = request_.extended && line.type != "01";
    if (!withBase) {
      if (!request_.extended) NoteNotMemory(line, count, parsedAddress);
      WriteRecord(line.type, withBase, Unsplit(parsedAddress, line, count, whole));
      return Next::line;
    }
    const std::int64_t byteAddress = base_ + parsedAddress;
    if (count >= 1 && byteAddress % 2 != 0) {
      Report(line.number, line.colons + 3,
             "data record starts at an odd address (0x" + UpperHex(static_cast<std::uint32_t>(byteAddress), 8) +
                 "); --format writes memory images of any alignment");
      return Next::stop;
    }
    if (request_.method == 1 && whole && count % 2 == 1) {
      Report(line.number, line.colons + 1,
             "warning: odd byte count " + std::string(line.num) + ": the last byte is written as the word 00" +
                 std::string(line.rest.substr(2 * static_cast<size_t>(count) - 2, 2)));
    }
    if (segment_ && whole && parsedAddress >= 0 && parsedAddress + count > 0x10000) {
      for (const Piece& piece : SplitAtSegmentEnd(parsedAddress, count, line.rest)) {
        WriteRecord(line.type, withBase, piece);
      }
    } else {
      WriteRecord(line.type, withBase, Unsplit(byteAddress, line, count, whole));
    }
    return Next::line;
  }

  // With extended addressing: true for the address records 02 to 05, which
  // write nothing; 02 and 04 set the base from the four characters after the
  // type.
  bool TakeAddressRecord(const Line& line) {
    const std::int64_t value = Parse(line.rest.substr(0, 4), 4);
    if (line.type == "02") {
      base_ = value * 16;
      segment_ = true;
    } else if (line.type == "04") {
      base_ = value * 65536;
      segment_ = false;
    }
    return line.type == "02" || line.type == "03" || line.type == "04" || line.type == "05";
  }

  // The record as one piece: count / 2 words taken from the line as the plain
  // methods take them, short or empty where the line runs out.
  Piece Unsplit(std::int64_t byteAddress, const Line& line, std::int32_t count, bool whole) const {
    Piece piece;
    piece.byteAddress = byteAddress;
    piece.count = line.num;
    // Word i is the four characters from 4 * i on; what there is of them.
    const auto from = [&line](size_t at) { return std::min(at, line.rest.size()); };
    const size_t words = count > 0 ? static_cast<size_t>(count / 2) : 0;
    piece.wordsText = line.rest;
    piece.wordCount = words;
    if (whole && count % 2 == 1) piece.oddByte = line.rest.substr(from(4 * words), 2);
    piece.rest = line.rest.substr(from(4 * words));
    piece.computedChecksum = request_.fixChecksums && whole;
    return piece;
  }

  // A whole record that runs past the end of its 64 KiB segment: the bytes up
  // to the end at their address, the others from the segment's start.
  std::vector<Piece> SplitAtSegmentEnd(std::int32_t parsedAddress, std::int32_t count, std::string_view rest) const {
    const std::int32_t firstBytes = 0x10000 - parsedAddress;
    const std::string_view data = rest.substr(0, 2 * static_cast<size_t>(count));
    std::vector<Piece> pieces(2);
    pieces[0].byteAddress = base_ + parsedAddress;
    pieces[1].byteAddress = base_;
    const std::int32_t bytes[] = {firstBytes, count - firstBytes};
    size_t at = 0;
    for (size_t p = 0; p < 2; ++p) {
      pieces[p].count = UpperHex(static_cast<std::uint64_t>(bytes[p]), 2);
      pieces[p].wordsText = data.substr(at);
      pieces[p].wordCount = static_cast<size_t>(bytes[p] / 2);
      at += 4 * pieces[p].wordCount;
      if (bytes[p] % 2 == 1) pieces[p].oddByte = data.substr(at, 2);
      pieces[p].computedChecksum = true;
    }
    return pieces;
  }

  void WriteRecord(std::string_view type, bool withBase, const Piece& piece) {
    if (request_.method == 1) {
      WriteWordImageLine(piece, withBase);
    } else {
      WriteRecordLine(piece, type, withBase);
    }
  }

  // "@", the word address, " " and each word swapped; with extended
  // addressing an odd last byte b as the word 00b.
  void WriteWordImageLine(const Piece& piece, bool withBase) {
    std::string& line = result_.output;
    line += "@" + UpperHex(WordAddress(piece.byteAddress), 4);
    for (size_t i = 0; i < piece.wordCount; ++i) {
      line += " ";
      AppendSwapped(line, piece.Word(i));
    }
    if (withBase && !piece.oddByte.empty()) {
      line += " 00";
      line += piece.oddByte;
    }
    line += "\r\n";
  }

  // ":", count, the word address (with extended addressing its low 16 bits,
  // after an 04 record for the high 16 bits when they change), type, the
  // words swapped, then the rest of the line or a computed checksum.
  void WriteRecordLine(const Piece& piece, std::string_view type, bool withBase) {
    const std::uint32_t wordAddress = WordAddress(piece.byteAddress);
    std::string addressText = UpperHex(wordAddress, 4);
    if (withBase) {
      WriteHighWordIfChanged(wordAddress >> 16);
      addressText = UpperHex(wordAddress & 0xFFFF, 4);
    }
    std::string& line = result_.output;
    line += ":";
    const size_t recordAt = line.size();
    line += piece.count;
    line += addressText;
    line += type;
    for (size_t i = 0; i < piece.wordCount; ++i) AppendSwapped(line, piece.Word(i));
    if (piece.computedChecksum) {
      line += piece.oddByte;
      line += UpperHex(ChecksumFor(std::string_view(line).substr(recordAt)), 2);
    } else {
      line += piece.rest;
    }
    line += "\r\n";
  }

  // ":02000004" + high + its checksum, before the first record placed with
  // extended addressing and whenever the high 16 bits change.
  void WriteHighWordIfChanged(std::uint32_t high) {
    if (highWritten_ && high == high_) return;
    const std::string record = "02000004" + UpperHex(high, 4);
    result_.output += ":" + record + UpperHex(ChecksumFor(record), 2) + "\r\n";
    highWritten_ = true;
    high_ = high;
  }

  // "in.hex:LINE:COLUMN: text".
  void Report(std::uint64_t lineNumber, std::uint64_t column, std::string_view text) {
    result_.problems.push_back(std::string(kModelFileName) + ":" + std::to_string(lineNumber) + ":" +
                               std::to_string(column) + ": " + std::string(text));
  }

  const ModelRequest request_;
  ModelResult result_;
  std::int64_t base_ = 0;   // extended addressing: the base of the records that follow
  bool segment_ = false;    // the base came from an 02 record
  bool endOfFileRead_ = false;
  bool highWritten_ = false;  // method 2, extended: an 04 record was written
  std::uint32_t high_ = 0;    // the high 16 bits it carried
  NotMemory addressRecords_;   // plain: 02 to 05 records written as data, or swapped
  NotMemory droppedOddBytes_;  // plain method 1: data records whose odd last byte is dropped
  NotMemory oddAddresses_;     // plain: data records at an odd address
};

}  // namespace

ModelResult ModelConvert(const ModelRequest& request, std::string_view input) {
  return Conversion(request).Run(input);
}
