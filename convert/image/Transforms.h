#pragma once
// The steps between reading an image and writing it, always in this order:
//
//   inputs -> merge or interleave -> range -> fill-range -> crc -> offset -> lanes -> words -> format
//
// The inputs are read into one byte image (merged, or joined from lanes by
// InterleaveLanes); TransformImage then takes the steps from range to lanes;
// the writers make words of each resulting image and write them in the
// format. Each step works on runs of bytes and leaves the bytes where they
// are until an image has to be made of them: an image that no step changes
// is handed on as it is.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/image/ByteImage.h"
#include "convert/image/Crc.h"

// Byte addresses from start up to, not including, end.
struct AddressRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  std::uint64_t Size() const { return end - start; }
  bool Overlaps(const AddressRange& other) const { return start < other.end && other.start < end; }
};

// Every range ends here at the most.
inline constexpr std::uint64_t kAddressSpaceEnd = std::uint64_t{1} << 32;

// Where a CRC goes: its value over range (by default from the lowest byte
// held up to at), holes counted as the fill byte, stored at at in
// kind->parameters.Bytes() bytes, little-endian unless bigEndian.
struct CrcPlacement {
  const CrcKind* kind = nullptr;
  std::uint64_t at = 0;
  std::optional<AddressRange> range;
  bool bigEndian = false;

  AddressRange Stored() const { return {at, at + kind->parameters.Bytes()}; }
};

struct ImageTransforms {
  std::optional<AddressRange> range;      // only the bytes inside are kept
  std::optional<AddressRange> fillRange;  // every byte inside that no input set gets the fill byte
  std::optional<CrcPlacement> crc;
  std::uint64_t offset = 0;  // subtracted from every address when the image is split into lanes
  unsigned lanes = 1;        // 1: one image, the offset left to its writer
  unsigned laneBytes = 1;    // 1 or 2: the bytes a lane takes at a time
  // The addresses the image may hold once the steps up to the CRC are
  // taken (the offset up to the depth, say).
  AddressRange bounds = {0, UINT64_MAX};
  // With lanes: the lane addresses each lane may hold (its depth's bytes).
  // Where that is no whole number of laneBytes, the bounds above hold
  // addresses that fall past their lane's end.
  std::uint64_t laneEnd = UINT64_MAX;
};

// Every step asked for between reading and writing.
struct ImageSteps {
  ImageTransforms transforms;
  unsigned interleave = 0;  // the inputs are this many lanes of one image; 0: not
};

// The CRC placed: its value, the range it covers, where it is.
struct CrcReport {
  std::uint32_t value = 0;
  AddressRange over;
  std::uint64_t at = 0;
};

enum class TransformRefusal : std::uint8_t {
  crcOverNothing,   // no byte held below the CRC's address to start its range from
  crcOnInputBytes,  // address: the first byte an input set where the CRC goes
  outsideBounds,    // address: the first byte outside the bounds
  beyondLaneEnd,    // address: the first byte that falls past its lane's end (laneEnd)
};

struct TransformOutcome {
  std::vector<ByteImage> images;  // one, or one per lane (lane 0 first); none when refused
  std::optional<CrcReport> crc;
  std::optional<TransformRefusal> refusal;
  std::uint64_t refusalAddress = 0;
};

// Takes the steps from range to lanes over image, holes in a CRC's range
// counted as fill. A lane image's addresses are lane addresses: with
// a = address - offset and N lanes of B bytes, the byte goes to lane
// (a / B) mod N at (a / (B * N)) * B + a mod B. Every address of image (and
// of the fill range and the CRC) is at least offset when lanes > 1.
// Allocates.
TransformOutcome TransformImage(ByteImage image, const ImageTransforms& transforms, std::uint8_t fill);

// TransformImage up to the split into lanes: images holds the one image,
// refused as TransformImage refuses it (a byte that falls past its lane's
// end included); LaneOf then makes each lane, one at a time if need be.
// Allocates.
TransformOutcome TransformBeforeLanes(ByteImage image, const ImageTransforms& transforms, std::uint8_t fill);

// Lane lane (0 to transforms.lanes - 1) of an image that
// TransformBeforeLanes gave, or of a part of such an image, which gives
// that part of the lane. Allocates.
ByteImage LaneOf(const ByteImage& image, const ImageTransforms& transforms, unsigned lane);

// Every lane of image (or of a part of it) at once, in one pass: as
// LaneOf gives them.
std::vector<ByteImage> LanesOf(const ByteImage& image, const ImageTransforms& transforms);

// Whether no byte of image falls past its lane's end (transforms.laneEnd),
// which TransformBeforeLanes refuses.
bool FitsItsLanes(const ByteImage& image, const ImageTransforms& transforms);

// The inverse of the lanes: lanes[k] holds lane k's bytes at lane addresses;
// the result holds each at its address a (as above) plus offset.
// Allocates.
ByteImage InterleaveLanes(std::span<const ByteImage> lanes, unsigned laneBytes, std::uint64_t offset);
