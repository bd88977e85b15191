#include "convert/image/Lanes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "convert/image/Transforms.h"

namespace {

// The bytes a lane gathers into its image at a time.
constexpr size_t kGatherBytes = 64 * 1024;

struct LaneShape {
  std::uint64_t lanes;  // N
  std::uint64_t bytes;  // B
  std::uint64_t Row() const { return lanes * bytes; }

  // How many of lane's addresses lie below the image address a: the lane
  // address of the first of its bytes at or above a.
  std::uint64_t LaneAddressFrom(std::uint64_t a, std::uint64_t lane) const {
    const std::uint64_t inRow = a % Row();
    const std::uint64_t laneStart = lane * bytes;
    const std::uint64_t partial = inRow <= laneStart ? 0 : std::min(inRow - laneStart, bytes);
    return a / Row() * bytes + partial;
  }
  // The image address of lane's byte at laneAddress.
  std::uint64_t AddressOf(std::uint64_t laneAddress, std::uint64_t lane) const {
    return laneAddress / bytes * Row() + lane * bytes + laneAddress % bytes;
  }
};

// Every stride-th byte of from, count of them, into out: the bytes of one
// lane of one byte each. The common strides are constants, which the
// compiler turns into vector shuffles.
template <size_t kStride>
void GatherBytes(const std::uint8_t* __restrict from, size_t count, std::uint8_t* __restrict out) {
  for (size_t i = 0; i < count; ++i) out[i] = from[i * kStride];
}

void GatherBytes(const std::uint8_t* __restrict from, size_t stride, size_t count, std::uint8_t* __restrict out) {
  switch (stride) {
    case 2: return GatherBytes<2>(from, count, out);
    case 4: return GatherBytes<4>(from, count, out);
    case 8: return GatherBytes<8>(from, count, out);
    default:
      for (size_t i = 0; i < count; ++i) out[i] = from[i * stride];
  }
}

// Pairs of bytes, every stride-th pair of from, count pairs, into out: the
// bytes of one lane of two bytes each.
template <size_t kStride>
void GatherPairs(const std::uint8_t* __restrict from, size_t count, std::uint8_t* __restrict out) {
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = from[2 * i * kStride];
    out[2 * i + 1] = from[2 * i * kStride + 1];
  }
}

void GatherPairs(const std::uint8_t* __restrict from, size_t stride, size_t count, std::uint8_t* __restrict out) {
  switch (stride) {
    case 2: return GatherPairs<2>(from, count, out);
    case 4: return GatherPairs<4>(from, count, out);
    default:
      for (size_t i = 0; i < count; ++i) {
        out[2 * i] = from[2 * i * stride];
        out[2 * i + 1] = from[2 * i * stride + 1];
      }
  }
}

// The inverses: count bytes (pairs) of from to every stride-th byte (pair)
// of out.
template <size_t kStride>
void ScatterBytes(const std::uint8_t* __restrict from, size_t count, std::uint8_t* __restrict out) {
  for (size_t i = 0; i < count; ++i) out[i * kStride] = from[i];
}

void ScatterBytes(const std::uint8_t* __restrict from, size_t stride, size_t count, std::uint8_t* __restrict out) {
  switch (stride) {
    case 2: return ScatterBytes<2>(from, count, out);
    case 4: return ScatterBytes<4>(from, count, out);
    case 8: return ScatterBytes<8>(from, count, out);
    default:
      for (size_t i = 0; i < count; ++i) out[i * stride] = from[i];
  }
}

template <size_t kStride>
void ScatterPairs(const std::uint8_t* __restrict from, size_t count, std::uint8_t* __restrict out) {
  for (size_t i = 0; i < count; ++i) {
    out[2 * i * kStride] = from[2 * i];
    out[2 * i * kStride + 1] = from[2 * i + 1];
  }
}

void ScatterPairs(const std::uint8_t* __restrict from, size_t stride, size_t count, std::uint8_t* __restrict out) {
  switch (stride) {
    case 2: return ScatterPairs<2>(from, count, out);
    case 4: return ScatterPairs<4>(from, count, out);
    default:
      for (size_t i = 0; i < count; ++i) {
        out[2 * i * stride] = from[2 * i];
        out[2 * i * stride + 1] = from[2 * i + 1];
      }
  }
}

// Lane's bytes at the lane addresses from first on, count of them, from the
// run whose first byte is at image address runStart.
void Gather(const LaneShape& shape, std::uint64_t lane, const std::uint8_t* run, std::uint64_t runStart,
            std::uint64_t first, size_t count, std::uint8_t* out) {
  const std::uint8_t* from = run + (shape.AddressOf(first, lane) - runStart);
  const auto stride = static_cast<size_t>(shape.lanes);
  if (shape.bytes == 1) return GatherBytes(from, stride, count, out);
  // Two bytes a lane: a first odd byte, the pairs, a last byte.
  size_t i = 0;
  if (first % 2 == 1 && count > 0) {
    out[i++] = *from;
    from += 2 * stride - 1;
  }
  const size_t pairs = (count - i) / 2;
  GatherPairs(from, stride, pairs, out + i);
  i += 2 * pairs;
  from += 2 * stride * pairs;
  if (i < count) out[i] = from[0];
}

}  // namespace

void AppendAscending(ByteImage& image, std::uint64_t address, const std::uint8_t* bytes, size_t size) {
  image.Put(address, bytes, size, ByteSource{ByteSource::kNoInput, address, 0, true});
}

std::vector<ByteImage> SplitLanes(const ByteImage& image, std::uint64_t offset, unsigned lanes, unsigned laneBytes) {
  const LaneShape shape{lanes, laneBytes};
  std::vector<ByteImage> laneImages(lanes);
  std::vector<std::uint8_t> gathered(kGatherBytes + 2 * laneBytes);
  // A stretch of each run at a time, every lane's bytes of it gathered
  // while it is in the cache.
  const std::uint64_t stretch = kGatherBytes * shape.Row() / laneBytes;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* bytes, size_t size) {
    const std::uint64_t runStart = address - offset;
    for (std::uint64_t start = runStart; start < runStart + size; start += stretch) {
      const std::uint64_t end = std::min<std::uint64_t>(start + stretch, runStart + size);
      for (unsigned lane = 0; lane < lanes; ++lane) {
        const std::uint64_t first = shape.LaneAddressFrom(start, lane);
        const auto count = static_cast<size_t>(shape.LaneAddressFrom(end, lane) - first);
        if (count == 0) continue;
        Gather(shape, lane, bytes, runStart, first, count, gathered.data());
        AppendAscending(laneImages[lane], first, gathered.data(), count);
      }
    }
  });
  return laneImages;
}

ByteImage SplitLane(const ByteImage& image, std::uint64_t offset, unsigned lanes, unsigned laneBytes, unsigned lane) {
  const LaneShape shape{lanes, laneBytes};
  // The lane's bytes of a run, from the first of them up to the end.
  const auto laneStretch = [&](std::uint64_t address, size_t size) {
    const std::uint64_t start = address - offset;
    return std::pair{shape.LaneAddressFrom(start, lane), shape.LaneAddressFrom(start + size, lane)};
  };
  // A buffer as large as the most the lane gathers at a time, no larger.
  size_t gather = 0;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t*, size_t size) {
    const auto [first, end] = laneStretch(address, size);
    gather = std::max(gather, static_cast<size_t>(std::min<std::uint64_t>(end - first, kGatherBytes)));
  });
  ByteImage laneImage;
  std::vector<std::uint8_t> gathered(gather);
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* bytes, size_t size) {
    auto [first, end] = laneStretch(address, size);
    while (first < end) {
      const size_t count = static_cast<size_t>(std::min<std::uint64_t>(end - first, kGatherBytes));
      Gather(shape, lane, bytes, address - offset, first, count, gathered.data());
      AppendAscending(laneImage, first, gathered.data(), count);
      first += count;
    }
  });
  return laneImage;
}

ByteImage InterleaveLanes(std::span<const ByteImage> lanes, unsigned laneBytes, std::uint64_t offset) {
  // Window by window of lane addresses: each lane's bytes in the window put
  // in place in one buffer, then its held stretches appended in order. The
  // windows start at a multiple of the lane bytes at or below the lowest
  // lane address, and are 4 KiB of lane addresses, or fewer when the lanes
  // span fewer (a multiple of the lane bytes all the same).
  constexpr std::uint64_t kLargestWindow = 4 * 1024;
  const LaneShape shape{lanes.size(), laneBytes};
  struct LaneRun {
    std::uint64_t address;
    const std::uint8_t* bytes;
    size_t size;
  };
  std::vector<std::vector<LaneRun>> runs(lanes.size());
  std::uint64_t lowest = UINT64_MAX;
  std::uint64_t highestEnd = 0;
  for (size_t lane = 0; lane < lanes.size(); ++lane) {
    lanes[lane].ForEachRun([&](std::uint64_t address, const std::uint8_t* bytes, size_t size) {
      runs[lane].push_back({address, bytes, size});
      lowest = std::min(lowest, address);
      highestEnd = std::max(highestEnd, address + size);
    });
  }
  ByteImage image;
  if (highestEnd == 0) return image;
  const std::uint64_t origin = lowest - lowest % laneBytes;
  const std::uint64_t spanned = (highestEnd - origin + laneBytes - 1) / laneBytes * laneBytes;
  const auto windowSize = static_cast<size_t>(std::min(kLargestWindow, spanned));
  std::vector<std::uint64_t> windows;
  for (const std::vector<LaneRun>& laneRuns : runs) {
    for (const LaneRun& run : laneRuns) {
      const std::uint64_t last = (run.address + run.size - 1 - origin) / windowSize;
      for (std::uint64_t window = (run.address - origin) / windowSize; window <= last; ++window) {
        if (windows.empty() || windows.back() != window) windows.push_back(window);
      }
    }
  }
  std::sort(windows.begin(), windows.end());
  windows.erase(std::unique(windows.begin(), windows.end()), windows.end());

  const size_t windowBytes = windowSize * lanes.size();
  std::vector<std::uint8_t> bytes(windowBytes);
  std::vector<std::uint8_t> held(windowBytes);
  std::vector<size_t> next(lanes.size(), 0);  // each lane's first run not yet past
  for (const std::uint64_t window : windows) {
    const std::uint64_t windowStart = origin + window * windowSize;
    const std::uint64_t windowEnd = windowStart + windowSize;
    size_t low = windowBytes;  // the places set in this window are within [low, high)
    size_t high = 0;
    // A window that one run of each lane covers whole (the common case):
    // each lane's bytes scattered to their places, the window one stretch.
    bool whole = true;
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
      const std::vector<LaneRun>& laneRuns = runs[lane];
      size_t& i = next[lane];
      while (i < laneRuns.size() && laneRuns[i].address + laneRuns[i].size <= windowStart) ++i;
      whole = whole && i < laneRuns.size() && laneRuns[i].address <= windowStart &&
              laneRuns[i].address + laneRuns[i].size >= windowEnd;
    }
    const std::uint64_t base = offset + windowStart * shape.lanes;
    if (whole) {
      for (size_t lane = 0; lane < lanes.size(); ++lane) {
        const LaneRun& run = runs[lane][next[lane]];
        const std::uint8_t* const from = run.bytes + (windowStart - run.address);
        std::uint8_t* const to = bytes.data() + lane * laneBytes;
        if (laneBytes == 1) {
          ScatterBytes(from, lanes.size(), windowSize, to);
        } else {
          ScatterPairs(from, lanes.size(), windowSize / 2, to);
        }
      }
      AppendAscending(image, base, bytes.data(), windowBytes);
      continue;
    }
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
      const std::vector<LaneRun>& laneRuns = runs[lane];
      const size_t i = next[lane];
      for (size_t j = i; j < laneRuns.size() && laneRuns[j].address < windowEnd; ++j) {
        const std::uint64_t from = std::max(laneRuns[j].address, windowStart);
        const std::uint64_t to = std::min(laneRuns[j].address + laneRuns[j].size, windowEnd);
        if (from >= to) continue;
        for (std::uint64_t at = from; at < to; ++at) {
          const auto place = static_cast<size_t>(shape.AddressOf(at - windowStart, lane));
          bytes[place] = laneRuns[j].bytes[at - laneRuns[j].address];
          held[place] = 1;
        }
        // A lane's places rise with its addresses.
        low = std::min(low, static_cast<size_t>(shape.AddressOf(from - windowStart, lane)));
        high = std::max(high, static_cast<size_t>(shape.AddressOf(to - 1 - windowStart, lane)) + 1);
      }
    }
    // Each stretch of held places, found by memchr (held is 0 or 1).
    const std::uint8_t* const marks = held.data();
    for (size_t at = low; at < high;) {
      const auto* first = static_cast<const std::uint8_t*>(std::memchr(marks + at, 1, high - at));
      if (first == nullptr) break;
      at = static_cast<size_t>(first - marks);
      const auto* gap = static_cast<const std::uint8_t*>(std::memchr(marks + at, 0, high - at));
      const size_t end = gap == nullptr ? high : static_cast<size_t>(gap - marks);
      AppendAscending(image, base + at, bytes.data() + at, end - at);
      at = end;
    }
    std::fill(held.begin() + static_cast<std::ptrdiff_t>(std::min(low, high)),
              held.begin() + static_cast<std::ptrdiff_t>(high), std::uint8_t{0});
  }
  return image;
}
