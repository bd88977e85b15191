#include "convert/image/Transforms.h"

#include <algorithm>
#include <cstring>

#include "convert/image/Lanes.h"

namespace {

// The bytes put at a time: no more than a run of the image holds.
constexpr size_t kPieceBytes = 64 * 1024;

// The stretches of range that image holds no byte of, ascending.
std::vector<AddressRange> HolesIn(const ByteImage& image, const AddressRange& range) {
  std::vector<AddressRange> holes;
  std::uint64_t covered = range.start;  // every address of the range below it is held or a hole
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t*, size_t size) {
    if (address > covered && covered < range.end) holes.push_back({covered, std::min(address, range.end)});
    covered = std::max(covered, address + size);
  });
  if (covered < range.end) holes.push_back({covered, range.end});
  return holes;
}

// holes less the addresses of taken.
std::vector<AddressRange> Without(const std::vector<AddressRange>& holes, const AddressRange& taken) {
  std::vector<AddressRange> left;
  for (const AddressRange& hole : holes) {
    if (!hole.Overlaps(taken)) {
      left.push_back(hole);
      continue;
    }
    if (hole.start < taken.start) left.push_back({hole.start, taken.start});
    if (hole.end > taken.end) left.push_back({taken.end, hole.end});
  }
  return left;
}

// The first byte image holds inside range, if any.
std::optional<std::uint64_t> FirstHeldIn(const ByteImage& image, const AddressRange& range) {
  std::optional<std::uint64_t> first;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t*, size_t size) {
    if (!first && AddressRange{address, address + size}.Overlaps(range)) first = std::max(address, range.start);
  });
  return first;
}

// The CRC of image's bytes over range, holes counted as fill.
std::uint32_t CrcOver(const ByteImage& image, const CrcParameters& parameters, const AddressRange& range,
                      std::uint8_t fill) {
  Crc crc(parameters);
  std::uint64_t at = range.start;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* bytes, size_t size) {
    const std::uint64_t start = std::max(address, range.start);
    const std::uint64_t end = std::min(address + size, range.end);
    if (start >= end) return;
    crc.UpdateRepeated(fill, start - at);
    crc.Update(bytes + (start - address), static_cast<size_t>(end - start));
    at = end;
  });
  crc.UpdateRepeated(fill, range.end - at);
  return crc.Value();
}

// The first image address at or above a (both less offset) whose byte
// lies at or past laneEnd in its lane, when below UINT64_MAX. A row (a
// byte from each lane in turn, B * N bytes) holds lane addresses q * B to
// q * B + B - 1 for row q, at their place mod B in each lane's B bytes.
std::uint64_t FirstPastLaneEndFrom(std::uint64_t a, const ImageTransforms& transforms) {
  const std::uint64_t bytes = transforms.laneBytes;
  const std::uint64_t row = bytes * transforms.lanes;
  const std::uint64_t lastRow = transforms.laneEnd / bytes;  // the row that holds laneEnd
  const std::uint64_t inLane = transforms.laneEnd % bytes;
  const std::uint64_t rowOfA = a / row;
  if (rowOfA > lastRow) return a;
  if (rowOfA < lastRow) return lastRow > (UINT64_MAX - inLane) / row ? UINT64_MAX : lastRow * row + inLane;
  const std::uint64_t inRow = a % row;
  return inRow % bytes >= inLane ? a : rowOfA * row + inRow / bytes * bytes + inLane;
}

// The image address of the first byte of image that lies at or past
// transforms.laneEnd in its lane, if any.
std::optional<std::uint64_t> FirstBeyondLaneEnd(const ByteImage& image, const ImageTransforms& transforms) {
  std::optional<std::uint64_t> first;
  if (transforms.laneEnd == UINT64_MAX) return first;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t*, size_t size) {
    if (first) return;
    const std::uint64_t start = address - transforms.offset;
    const std::uint64_t past = FirstPastLaneEndFrom(start, transforms);
    if (past < start + size) first = transforms.offset + past;
  });
  return first;
}

// The first byte image holds outside bounds, if any.
std::optional<std::uint64_t> FirstOutside(const ByteImage& image, const AddressRange& bounds) {
  std::optional<std::uint64_t> first;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t*, size_t size) {
    if (first) return;
    if (address < bounds.start) {
      first = address;
    } else if (address + size > bounds.end) {
      first = std::max(address, bounds.end);
    }
  });
  return first;
}

// The first address of range outside bounds, if any.
std::optional<std::uint64_t> FirstOutside(const AddressRange& range, const AddressRange& bounds) {
  if (range.start >= range.end) return std::nullopt;
  if (range.start < bounds.start) return range.start;
  if (range.end > bounds.end) return std::max(range.start, bounds.end);
  return std::nullopt;
}

// The first byte outside bounds once the holes are filled and the CRC
// stored (stored: empty without one), known before either is done.
std::optional<std::uint64_t> FirstOutsideOnceFilled(const ByteImage& image, const std::vector<AddressRange>& holes,
                                                    const AddressRange& stored, const AddressRange& bounds) {
  std::optional<std::uint64_t> first = FirstOutside(image, bounds);
  for (const AddressRange& range : holes) {
    if (const auto outside = FirstOutside(range, bounds)) first = std::min(first.value_or(UINT64_MAX), *outside);
  }
  if (const auto outside = FirstOutside(stored, bounds)) first = std::min(first.value_or(UINT64_MAX), *outside);
  return first;
}

void Fill(ByteImage& image, const std::vector<AddressRange>& holes, std::uint8_t fill) {
  // A block of the fill as large as the largest put, no larger.
  std::uint64_t largest = 0;
  for (const AddressRange& hole : holes) largest = std::max(largest, hole.end - hole.start);
  std::vector<std::uint8_t> block(static_cast<size_t>(std::min<std::uint64_t>(largest, kPieceBytes)), fill);
  for (const AddressRange& hole : holes) {
    for (std::uint64_t at = hole.start; at < hole.end;) {
      const size_t size = static_cast<size_t>(std::min<std::uint64_t>(hole.end - at, kPieceBytes));
      image.Put(at, block.data(), size, ByteSource{});
      at += size;
    }
  }
}

}  // namespace

// The filled bytes are held bytes, but a hole of the image keeps the fill
// byte's place in a CRC all the same: so the CRC is computed before the
// holes are filled, and the fill leaves the CRC's bytes to it.
TransformOutcome TransformBeforeLanes(ByteImage image, const ImageTransforms& transforms, std::uint8_t fill) {
  TransformOutcome outcome;
  if (transforms.range) image.Crop(transforms.range->start, transforms.range->end);
  std::vector<AddressRange> holes;
  if (transforms.fillRange) holes = HolesIn(image, *transforms.fillRange);
  AddressRange stored;  // where the CRC goes; none without one
  AddressRange over;    // what it covers
  if (transforms.crc) {
    const CrcPlacement& placement = *transforms.crc;
    stored = placement.Stored();
    if (const auto input = FirstHeldIn(image, stored)) {
      outcome.refusal = TransformRefusal::crcOnInputBytes;
      outcome.refusalAddress = *input;
      return outcome;
    }
    if (placement.range) {
      over = *placement.range;
    } else {
      std::optional<std::uint64_t> lowest = FirstHeldIn(image, {0, UINT64_MAX});
      if (!holes.empty()) lowest = std::min(lowest.value_or(UINT64_MAX), holes.front().start);
      if (!lowest || *lowest >= placement.at) {
        outcome.refusal = TransformRefusal::crcOverNothing;
        return outcome;
      }
      over = {*lowest, placement.at};
    }
  }
  // Every byte the image is to hold is known now: one outside the bounds
  // refuses it before a CRC is taken (a CRC far beyond them would cover as
  // many bytes of fill).
  if (const auto outside = FirstOutsideOnceFilled(image, holes, stored, transforms.bounds)) {
    outcome.refusal = TransformRefusal::outsideBounds;
    outcome.refusalAddress = *outside;
    return outcome;
  }
  if (transforms.crc) {
    const CrcPlacement& placement = *transforms.crc;
    const std::uint32_t value = CrcOver(image, placement.kind->parameters, over, fill);
    holes = Without(holes, stored);
    const unsigned bytes = placement.kind->parameters.Bytes();
    std::uint8_t storedBytes[4] = {};
    for (unsigned i = 0; i < bytes; ++i) {
      storedBytes[i] = static_cast<std::uint8_t>(value >> (8 * (placement.bigEndian ? bytes - 1 - i : i)));
    }
    image.Put(stored.start, storedBytes, bytes, ByteSource{});
    outcome.crc = CrcReport{value, over, placement.at};
  }
  Fill(image, holes, fill);
  // The fill and the CRC went into holes, out of address order: settle them.
  [[maybe_unused]] const auto none = image.Finish(OverlapRule::refuse);
  // The offset: the lanes subtract it; one image leaves it to its writer.
  if (transforms.lanes > 1) {
    if (const auto beyond = FirstBeyondLaneEnd(image, transforms)) {
      outcome.refusal = TransformRefusal::beyondLaneEnd;
      outcome.refusalAddress = *beyond;
      return outcome;
    }
  }
  outcome.images.push_back(std::move(image));
  return outcome;
}

bool FitsItsLanes(const ByteImage& image, const ImageTransforms& transforms) {
  return !FirstBeyondLaneEnd(image, transforms);
}

ByteImage LaneOf(const ByteImage& image, const ImageTransforms& transforms, unsigned lane) {
  return SplitLane(image, transforms.offset, transforms.lanes, transforms.laneBytes, lane);
}

std::vector<ByteImage> LanesOf(const ByteImage& image, const ImageTransforms& transforms) {
  return SplitLanes(image, transforms.offset, transforms.lanes, transforms.laneBytes);
}

TransformOutcome TransformImage(ByteImage image, const ImageTransforms& transforms, std::uint8_t fill) {
  TransformOutcome outcome = TransformBeforeLanes(std::move(image), transforms, fill);
  if (outcome.refusal || transforms.lanes <= 1) return outcome;
  const ByteImage whole = std::move(outcome.images.front());
  outcome.images.clear();
  for (unsigned lane = 0; lane < transforms.lanes; ++lane) outcome.images.push_back(LaneOf(whole, transforms, lane));
  return outcome;
}
