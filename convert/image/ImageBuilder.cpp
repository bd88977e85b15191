#include "convert/image/ImageBuilder.h"

#include <algorithm>

#include "convert/records/HexRuns.h"

namespace {

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

Problem ByteProblem(const Record& record, ProblemKind kind, size_t byte, std::uint64_t address) {
  Problem problem;
  problem.kind = kind;
  problem.line = record.line;
  problem.column = record.Column(kDataAt + 2 * byte);
  problem.address = address;
  return problem;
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

std::optional<Problem> ImageBuilder::Write(const Record& record, const Placement& placement, ProblemSink&) {
  // Checked strictly, so decoded.
  const std::uint8_t* const bytes = record.DecodedData();
  const size_t count = record.ByteCount();
  const size_t firstBytes = std::min(placement.firstBytes, count);
  const auto firstAddress = static_cast<std::uint64_t>(placement.firstAddress);
  if (std::optional<Problem> problem = PutPiece(record, bytes, 0, firstBytes, firstAddress)) return problem;
  if (firstBytes == count) return std::nullopt;
  return PutPiece(record, bytes, firstBytes, count - firstBytes, static_cast<std::uint64_t>(placement.secondAddress));
}

// The count bytes from byte from of the record, at address on: those inside
// the bounds go into the image; the first byte that cannot is the problem.
std::optional<Problem> ImageBuilder::PutPiece(const Record& record, const std::uint8_t* bytes, size_t from,
                                              size_t count, std::uint64_t address) {
  if (count == 0) return std::nullopt;
  if (address < bounds_.first) {
    Problem problem = ByteProblem(record, ProblemKind::belowOffset, from, address);
    problem.number = bounds_.first;
    return problem;
  }
  const size_t inside =
      address >= bounds_.end ? 0 : static_cast<size_t>(std::min<std::uint64_t>(count, bounds_.end - address));
  if (const auto conflict = image_.Put(address, bytes + from, inside, record.line)) {
    Problem problem =
        ByteProblem(record, ProblemKind::byteAlreadySet, from + conflict->index, address + conflict->index);
    problem.value = conflict->held;
    problem.number = conflict->line;
    return problem;
  }
  if (inside == count) return std::nullopt;
  Problem problem = ByteProblem(record, bounds_.pastEnd, from + inside, address + inside);
  problem.number = bounds_.pastEndNumber;
  return problem;
}
