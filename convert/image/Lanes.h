#pragma once
// Byte lanes: an image split into N images, one per ROM of a wider bus.
// With a = address - offset and lanes of B bytes, the byte at a goes to lane
// (a / B) mod N, at lane address (a / (B * N)) * B + a mod B. The lane of a
// byte comes from its address alone, never from where its run starts.

#include <cstdint>
#include <vector>

#include "convert/image/ByteImage.h"

// Lane lane (0 to lanes - 1) of image's bytes. Every address in image is at
// least offset. Allocates.
ByteImage SplitLane(const ByteImage& image, std::uint64_t offset, unsigned lanes, unsigned laneBytes, unsigned lane);

// Every lane of image at once, the same bytes as SplitLane's, in one pass
// over image: for an image (a part of one) small enough to have all its
// lanes at once.
std::vector<ByteImage> SplitLanes(const ByteImage& image, std::uint64_t offset, unsigned lanes, unsigned laneBytes);

// Puts size bytes at address, above every byte image holds: bytes of no
// input, which continue the run before them where it ends at address (as a
// binary input's do, their places the addresses), so that an image put
// piece by piece in order holds runs as long as its blocks.
void AppendAscending(ByteImage& image, std::uint64_t address, const std::uint8_t* bytes, size_t size);
