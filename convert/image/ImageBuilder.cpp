#include "convert/image/ImageBuilder.h"

#include <algorithm>
#include <cstring>

#include "convert/records/HexRuns.h"
#include "framework/StdioFile.h"

namespace {

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

}  // namespace

ImageBounds BoundsOf(const ImageLayout& layout, bool dense, std::uint64_t addressable) {
  ImageBounds bounds;
  bounds.first = layout.offset;
  if (layout.depth) {
    bounds.end = SaturatingAdd(layout.offset, SaturatingMultiply(*layout.depth, layout.wordBytes));
    bounds.pastEnd = ProblemKind::beyondDepth;
    bounds.pastEndNumber = *layout.depth;
  } else if (dense) {
    bounds.end = SaturatingAdd(layout.offset, kMaxImplicitImageBytes);
    bounds.pastEnd = ProblemKind::imageTooLarge;
    bounds.pastEndNumber = kMaxImplicitImageBytes;
  }
  const std::uint64_t formatEnd = SaturatingAdd(layout.offset, addressable);
  if (formatEnd < bounds.end) {
    bounds.end = formatEnd;
    bounds.pastEnd = ProblemKind::beyondFormat;
    bounds.pastEndNumber = formatEnd - 1;
  }
  return bounds;
}

std::optional<Problem> ImageBuilder::WriteInPieces(const Record& record, const Placement& placement) {
  const std::uint8_t* const bytes = record.DecodedData();
  const size_t count = record.ByteCount();
  const size_t firstBytes = std::min(placement.firstBytes, count);
  const auto firstAddress = static_cast<std::uint64_t>(placement.firstAddress);
  if (std::optional<Problem> problem = PutPiece(record, bytes, 0, firstBytes, firstAddress)) return problem;
  if (firstBytes == count) return std::nullopt;
  return PutPiece(record, bytes, firstBytes, count - firstBytes, static_cast<std::uint64_t>(placement.secondAddress));
}

BoundsCheck CheckBounds(const ImageBounds& bounds, std::uint64_t address, size_t count) {
  BoundsCheck check;
  if (count == 0) return check;
  if (address < bounds.first) {
    check.problem = Problem{};
    check.problem->kind = ProblemKind::belowOffset;
    check.problem->address = address;
    check.problem->number = bounds.first;
    return check;
  }
  check.inside =
      address >= bounds.end ? 0 : static_cast<size_t>(std::min<std::uint64_t>(count, bounds.end - address));
  if (check.inside < count) {
    check.problem = Problem{};
    check.problem->kind = bounds.pastEnd;
    check.problem->address = address + check.inside;
    check.problem->number = bounds.pastEndNumber;
  }
  return check;
}

// The count bytes from byte from of the record, at address on: those inside
// the bounds go into the image; the first byte that cannot is the problem.
std::optional<Problem> ImageBuilder::PutPiece(const Record& record, const std::uint8_t* bytes, size_t from,
                                              size_t count, std::uint64_t address) {
  const auto column = [&record](size_t byte) { return record.Column(kDataAt + 2 * byte); };
  if (Inside(address, count)) {
    image_.Put(address, bytes + from, count, {input_, record.line, static_cast<std::uint16_t>(column(from)), false});
    return std::nullopt;
  }
  BoundsCheck check = CheckBounds(bounds_, address, count);
  image_.Put(address, bytes + from, check.inside,
             {input_, record.line, static_cast<std::uint16_t>(column(from)), false});
  if (!check.problem) return std::nullopt;
  check.problem->input = input_;
  check.problem->line = record.line;
  check.problem->column = column(from + check.inside);
  return check.problem;
}

std::optional<Problem> ImageBuilder::DataAtBounds(std::uint64_t address, const std::uint8_t* bytes, size_t size,
                                                  std::uint64_t line, std::uint16_t column) {
  BoundsCheck check = CheckBounds(bounds_, address, size);
  image_.Put(address, bytes, check.inside, {input_, line, column, false});
  if (!check.problem) return std::nullopt;
  check.problem->input = input_;
  check.problem->line = line;
  check.problem->column = column + 2 * check.inside;
  return check.problem;
}

namespace {

// Records of kFixedRecordData bytes from one input, their digits at one
// column, put into image one after another, each on the line after the one
// before: those that continue the image's last piece are copied straight
// after it. Finish takes them into the image.
class FixedRecordPuts {
 public:
  FixedRecordPuts(ByteImage& image, std::uint16_t input, std::uint16_t column)
      : image_(image), input_(input), column_(column) {}

  [[gnu::always_inline]] void Put(std::uint64_t address, const std::uint8_t* data, std::uint64_t line) {
    if (room_ == 0 || address != address_) {
      Finish();
      const ByteSource source{input_, line, column_, false};
      room_ = image_.ContinuingRecords(address, kFixedRecordData, source, at_);
      if (room_ == 0) {
        image_.Put(address, data, kFixedRecordData, source);  // a piece of its own
        return;
      }
      address_ = address;
    }
    std::memcpy(at_, data, kFixedRecordData);
    at_ += kFixedRecordData;
    address_ += kFixedRecordData;
    --room_;
    ++records_;
  }

  void Finish() {
    image_.TakeContinuing(kFixedRecordData, records_);
    records_ = 0;
  }

 private:
  ByteImage& image_;
  std::uint16_t input_;
  std::uint16_t column_;
  std::uint8_t* at_ = nullptr;  // where the next record's bytes go when it continues the piece
  std::uint64_t address_ = 0;   // the address such a record has
  size_t room_ = 0;             // how many more fit there
  size_t records_ = 0;          // copied there, not yet taken
};

// The length of the line end at p: 1 for LF, 2 for CR LF, 0 for neither
// (then p[1] is read too).
size_t LineEndAt(const char* p) { return p[0] == '\n' ? 1 : p[0] == '\r' && p[1] == '\n' ? 2 : 0; }

// The value of the big-endian number in the lowest bytes bytes of head
// (the first in the lowest).
template <size_t bytes>
std::uint64_t BigEndianAt(std::uint64_t head) {
  std::uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = value << 8 | (head >> (8 * i) & 0xFF);
  return value;
}

}  // namespace

std::uint64_t ImageBuilder::TakeSoundRecords(CStdioFile& sourceFile, const AddressTracker& addresses) {
  // A line: the colon, the record's digits, CR LF or LF.
  constexpr size_t kHeaderBytes = kDataAt / 2;
  constexpr size_t kLineEndAt = 1 + FixedRecordDigits<kHeaderBytes>;
  constexpr size_t kReach = 1 + kFixedRecordReach;  // what a line's decoding reads
  const std::string_view ahead = sourceFile.BytesAhead();
  const std::uint64_t firstLine = sourceFile.LineNumber() + 1;  // of the first record taken
  FixedRecordPuts puts(image_, input_, static_cast<std::uint16_t>(1 + kDataAt + 1));
  // The first bytes the records may have: all 16 inside the bounds.
  if (bounds_.end - bounds_.first < kFixedRecordData) return 0;
  const std::uint64_t lowest = bounds_.first;
  const std::uint64_t highest = bounds_.end - kFixedRecordData;
  std::uint64_t taken = 0;
  size_t at = 0;
  for (; ahead.size() - at >= kReach; ++taken) {
    const char* const line = ahead.data() + at;
    if (line[0] != ':') break;
    FixedRecordFields fields;
    std::uint8_t data[kFixedRecordData];
    if (!DecodeFixedRecord<kHeaderBytes>(line + 1, data, fields)) break;
    // Count 10 and type 00 (the first and fourth byte); all the bytes sum to 0.
    if ((fields.head & 0xFF0000FF) != kFixedRecordData || fields.sum != 0) break;
    const size_t lineEnd = LineEndAt(line + kLineEndAt);
    if (lineEnd == 0) break;
    std::int64_t first = 0;
    if (!addresses.PlaceWhole(static_cast<std::uint32_t>(BigEndianAt<2>(fields.head >> 8)), kFixedRecordData, first)) {
      break;
    }
    const auto address = static_cast<std::uint64_t>(first);
    if (address < lowest || address > highest) break;
    puts.Put(address, data, firstLine + taken);
    at += kLineEndAt + lineEnd;
  }
  puts.Finish();
  sourceFile.TakeLines(at, taken);
  return taken;
}

template <size_t kAddressBytes>
std::uint64_t ImageBuilder::TakeSoundSRecordsOf(std::string_view ahead, std::uint64_t firstLine, size_t& at) {
  // A line: "S", the type, the record's digits (count, address, data,
  // checksum), CR LF or LF.
  constexpr size_t kHeaderBytes = 1 + kAddressBytes;
  constexpr size_t kLineEndAt = 2 + FixedRecordDigits<kHeaderBytes>;
  constexpr size_t kReach = 2 + kFixedRecordReach;
  constexpr char kType = static_cast<char>('0' + kAddressBytes - 1);
  FixedRecordPuts puts(image_, input_, static_cast<std::uint16_t>(2 + 2 * kHeaderBytes + 1));
  // The first bytes the records may have: all 16 inside the bounds.
  if (bounds_.end - bounds_.first < kFixedRecordData) return 0;
  const std::uint64_t lowest = bounds_.first;
  const std::uint64_t highest = bounds_.end - kFixedRecordData;
  std::uint64_t taken = 0;
  for (; ahead.size() - at >= kReach; ++taken) {
    const char* const line = ahead.data() + at;
    if (line[0] != 'S' || line[1] != kType) break;
    FixedRecordFields fields;
    std::uint8_t data[kFixedRecordData];
    if (!DecodeFixedRecord<kHeaderBytes>(line + 2, data, fields)) break;
    // The count: the address, the data and the checksum; all the bytes sum to 0xFF.
    if ((fields.head & 0xFF) != kHeaderBytes + kFixedRecordData || fields.sum != 0xFF) break;
    const size_t lineEnd = LineEndAt(line + kLineEndAt);
    if (lineEnd == 0) break;
    const std::uint64_t address = BigEndianAt<kAddressBytes>(fields.head >> 8);
    if (address < lowest || address > highest) break;
    puts.Put(address, data, firstLine + taken);
    at += kLineEndAt + lineEnd;
  }
  puts.Finish();
  return taken;
}

std::uint64_t ImageBuilder::TakeSoundSRecords(CStdioFile& sourceFile) {
  const std::string_view ahead = sourceFile.BytesAhead();
  const std::uint64_t firstLine = sourceFile.LineNumber() + 1;
  std::uint64_t taken = 0;
  size_t at = 0;
  // Runs of one type after another, until a line that none takes.
  for (std::uint64_t run = 1; run > 0 && ahead.size() - at >= 2; taken += run) {
    switch (ahead[at + 1]) {
      case '1': run = TakeSoundSRecordsOf<2>(ahead, firstLine + taken, at); break;
      case '2': run = TakeSoundSRecordsOf<3>(ahead, firstLine + taken, at); break;
      case '3': run = TakeSoundSRecordsOf<4>(ahead, firstLine + taken, at); break;
      default: run = 0; break;
    }
  }
  sourceFile.TakeLines(at, taken);
  return taken;
}
