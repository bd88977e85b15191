/*
 * Works out which byte addresses an image may fill and puts data into it up to those limits.
 * BoundsOf gives the range and the problem to report past its end, and CheckBounds measures how
 * much of a run fits. PutPiece and DataAtBounds store that much and add input, line and column to
 * the problem.
 */
#include "convert/image/ImageBuilder.h"

#include <algorithm>

#include "convert/records/HexRuns.h"

namespace {

// Stops at the largest value, since a sum that wrapped would give a small end and refuse addresses
// that are inside.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

}  // namespace

// The range runs from first up to but not including end. With offset 0x1000, a depth of 1024 and
// 4-byte words, end is 0x2000, while the number kept for the problem is the depth in words, 1024.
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
  // The format's limit counts from the offset and replaces the other only when strictly lower, so
  // on a tie the depth or size problem is the one reported. Its number is the last address
  // allowed, not the end.
  const std::uint64_t formatEnd = SaturatingAdd(layout.offset, addressable);
  if (formatEnd < bounds.end) {
    bounds.end = formatEnd;
    bounds.pastEnd = ProblemKind::beyondFormat;
    bounds.pastEndNumber = formatEnd - 1;
  }
  return bounds;
}

// Of 16 bytes with firstBytes 6, bytes 0 to 5 go to firstAddress and 6 to 15 to secondAddress. A
// problem in the first piece ends the record, and the second is not put.
std::optional<Problem> ImageBuilder::WriteInPieces(const Record& record, const Placement& placement) {
  const std::uint8_t* const bytes = record.DecodedData();
  const size_t count = record.ByteCount();
  const size_t firstBytes = std::min(placement.firstBytes, count);
  const auto firstAddress = static_cast<std::uint64_t>(placement.firstAddress);
  if (std::optional<Problem> problem = PutPiece(record, bytes, 0, firstBytes, firstAddress)) return problem;
  if (firstBytes == count) return std::nullopt;
  return PutPiece(record, bytes, firstBytes, count - firstBytes, static_cast<std::uint64_t>(placement.secondAddress));
}

// With end 0x2000, 16 bytes at 0x1FFC give inside 4 and a problem at 0x2000. A run that starts
// below first is reported at its own start, even if it reaches into the range.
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
  // Subtracting from end avoids address + count, which could overflow; the test before it keeps
  // the subtraction from wrapping.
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
  // Each data byte is two hex digits, so byte 3 starts six characters after kDataAt.
  const auto column = [&record](size_t byte) { return record.Column(kDataAt + 2 * byte); };
  if (Inside(address, count)) {
    image_.Put(address, bytes + from, count, {input_, record.line, static_cast<std::uint16_t>(column(from)), false});
    return std::nullopt;
  }
  BoundsCheck check = CheckBounds(bounds_, address, count);
  // The bytes ahead of the bound are stored even though a problem is returned.
  image_.Put(address, bytes + from, check.inside,
             {input_, record.line, static_cast<std::uint16_t>(column(from)), false});
  if (!check.problem) return std::nullopt;
  check.problem->input = input_;
  check.problem->line = record.line;
  // The column counts from the start of the record's data, not of the piece: with from 6 and 4
  // bytes inside, it points at byte 10.
  check.problem->column = column(from + check.inside);
  return check.problem;
}

// Here column is that of the first byte, and two characters a byte are assumed: with 3 bytes
// inside, the problem lies at column + 6.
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
