#include "convert/image/Transforms.h"

#include <algorithm>
#include <cstring>

#include "convert/image/Lanes.h"
#include "convert/image/RunView.h"

namespace {

// A fill range's bytes come from one block of this size, shared by every gap.
constexpr size_t kFillBlockBytes = 64 * 1024;

void KeepRange(RunView& view, const AddressRange& range) {
  std::vector<ViewRun> kept;
  kept.reserve(view.runs.size());
  for (const ViewRun& run : view.runs) {
    const std::uint64_t start = std::max(run.address, range.start);
    const std::uint64_t end = std::min(run.End(), range.end);
    if (start >= end) continue;
    kept.push_back({start, run.bytes + (start - run.address), static_cast<size_t>(end - start), run.filled});
  }
  const bool dropped = kept.size() != view.runs.size() ||
                       !std::equal(kept.begin(), kept.end(), view.runs.begin(), [](const ViewRun& a, const ViewRun& b) {
                         return a.address == b.address && a.size == b.size;
                       });
  view.changed = view.changed || dropped;
  view.runs = std::move(kept);
}

// The gap from `from` to `to` as filled runs, in pieces of the fill block.
void AddFilled(std::vector<ViewRun>& runs, std::uint64_t from, std::uint64_t to, const std::uint8_t* fillBlock) {
  while (from < to) {
    const size_t size = static_cast<size_t>(std::min<std::uint64_t>(to - from, kFillBlockBytes));
    runs.push_back({from, fillBlock, size, true});
    from += size;
  }
}

void FillRange(RunView& view, const AddressRange& range, std::uint8_t fill) {
  std::uint8_t* const fillBlock = view.NewBlock(kFillBlockBytes);
  std::memset(fillBlock, fill, kFillBlockBytes);
  std::vector<ViewRun> filled;
  filled.reserve(view.runs.size() + 2 * static_cast<size_t>(range.Size() / kFillBlockBytes) + 2);
  std::uint64_t covered = range.start;  // every address in the range below it is held or filled
  for (const ViewRun& run : view.runs) {
    if (run.address > covered && covered < range.end) AddFilled(filled, covered, std::min(run.address, range.end), fillBlock);
    filled.push_back(run);
    covered = std::max(covered, run.End());
  }
  if (covered < range.end) AddFilled(filled, covered, range.end, fillBlock);
  view.changed = view.changed || filled.size() != view.runs.size();
  view.runs = std::move(filled);
}

// The CRC's value over range, holes as fill.
std::uint32_t CrcOver(const RunView& view, const CrcParameters& parameters, const AddressRange& range,
                      std::uint8_t fill) {
  Crc crc(parameters);
  std::uint64_t at = range.start;
  for (const ViewRun& run : view.runs) {
    const std::uint64_t start = std::max(run.address, range.start);
    const std::uint64_t end = std::min(run.End(), range.end);
    if (start >= end) continue;
    crc.UpdateRepeated(fill, start - at);
    crc.Update(run.bytes + (start - run.address), static_cast<size_t>(end - start));
    at = end;
  }
  crc.UpdateRepeated(fill, range.end - at);
  return crc.Value();
}

// Computes and stores the CRC; a filled byte where it goes gives way.
std::optional<TransformRefusal> PlaceCrc(RunView& view, const CrcPlacement& placement, std::uint8_t fill,
                                         CrcReport& report, std::uint64_t& refusalAddress) {
  const AddressRange stored = placement.Stored();
  AddressRange over;
  if (placement.range) {
    over = *placement.range;
  } else {
    if (view.runs.empty() || view.runs.front().address >= placement.at) return TransformRefusal::crcOverNothing;
    over = {view.runs.front().address, placement.at};
  }
  for (const ViewRun& run : view.runs) {
    if (!run.filled && AddressRange{run.address, run.End()}.Overlaps(stored)) {
      refusalAddress = std::max(run.address, stored.start);
      return TransformRefusal::crcOnInputBytes;
    }
  }
  const std::uint32_t value = CrcOver(view, placement.kind->parameters, over, fill);
  const unsigned bytes = placement.kind->parameters.Bytes();
  std::uint8_t* const block = view.NewBlock(bytes);
  for (unsigned i = 0; i < bytes; ++i) {
    const unsigned shift = 8 * (placement.bigEndian ? bytes - 1 - i : i);
    block[i] = static_cast<std::uint8_t>(value >> shift);
  }
  std::vector<ViewRun> runs;
  runs.reserve(view.runs.size() + 2);
  bool placed = false;
  for (const ViewRun& run : view.runs) {
    if (!placed && run.address >= stored.start) {
      runs.push_back({stored.start, block, bytes, false});
      placed = true;
    }
    if (run.End() <= stored.start || run.address >= stored.end) {
      runs.push_back(run);
      continue;
    }
    // A filled run across the CRC: its pieces below and above.
    if (run.address < stored.start) runs.push_back({run.address, run.bytes, static_cast<size_t>(stored.start - run.address), true});
    if (!placed) {
      runs.push_back({stored.start, block, bytes, false});
      placed = true;
    }
    if (run.End() > stored.end) {
      runs.push_back({stored.end, run.bytes + (stored.end - run.address), static_cast<size_t>(run.End() - stored.end), true});
    }
  }
  if (!placed) runs.push_back({stored.start, block, bytes, false});
  view.runs = std::move(runs);
  view.changed = true;
  report = {value, over, placement.at};
  return std::nullopt;
}

ByteImage ImageOf(const RunView& view) {
  ByteImage image;
  for (const ViewRun& run : view.runs) AppendAscending(image, run.address, run.bytes, run.size);
  return image;
}

}  // namespace

void AppendAscending(ByteImage& image, std::uint64_t address, const std::uint8_t* bytes, size_t size) {
  // In pieces no larger than a run of the image holds.
  constexpr size_t kPiece = 64 * 1024;
  while (size > 0) {
    const size_t piece = std::min(size, kPiece);
    image.Put(address, bytes, piece, 0);
    address += piece;
    bytes += piece;
    size -= piece;
  }
}

TransformOutcome TransformImage(ByteImage image, const ImageTransforms& transforms, std::uint8_t fill) {
  TransformOutcome outcome;
  const bool changesRuns = transforms.range || transforms.fillRange || transforms.crc;
  if (!changesRuns && transforms.lanes <= 1) {
    outcome.images.push_back(std::move(image));
    return outcome;
  }
  RunView view(image);
  if (transforms.range) KeepRange(view, *transforms.range);
  if (transforms.fillRange) FillRange(view, *transforms.fillRange, fill);
  if (transforms.crc) {
    CrcReport report;
    if (const auto refusal = PlaceCrc(view, *transforms.crc, fill, report, outcome.refusalAddress)) {
      outcome.refusal = refusal;
      return outcome;
    }
    outcome.crc = report;
  }
  // The offset: the lanes subtract it; one image leaves it to its writer.
  if (transforms.lanes > 1) {
    outcome.images = SplitLanes(view, transforms.offset, transforms.lanes, transforms.laneBytes);
  } else if (view.changed) {
    outcome.images.push_back(ImageOf(view));
  } else {
    outcome.images.push_back(std::move(image));
  }
  return outcome;
}
