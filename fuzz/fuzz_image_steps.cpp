// Fuzz target: the image steps between reading and writing (range, fill
// range, CRC, lanes, and the lanes joined again) over arbitrary images. The
// first 17 bytes choose the steps, the rest are sections of bytes at
// ascending addresses. The converter's steps must give the model's image,
// lanes and CRC, or its refusal; the lanes joined must give the image back.
// A difference prints the case and aborts, so that the fuzzer keeps the
// input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

#include "convert/image/Transforms.h"
#include "fuzz/KeptBlocks.h"
#include "fuzz/StepsModel.h"

namespace {

constexpr std::uint64_t kOffsets[] = {0, 1, 2, 3, 0x10, 0xFFFF, 0x10001, 0x8000000};
constexpr std::uint8_t kFills[] = {0x00, 0xFF, 0x5A};

// An address from two bytes, below 4 KiB for one input in kWideEvery
// (picked by the sum of its bytes) and below 256 for the others: the model
// fills and sums one byte at a time, and the steps' work grows with their
// ranges.
constexpr unsigned kWideEvery = 64;
unsigned AddressMask(const std::uint8_t* data, size_t size) {
  return std::accumulate(data, data + size, 0u) % kWideEvery == 0 ? 0xFFF : 0xFF;
}
unsigned Address(const std::uint8_t* p, unsigned mask) { return (p[0] | unsigned{p[1]} << 8) & mask; }

struct Case {
  ImageTransforms transforms;
  StepsModelRequest model;
  std::uint8_t fill = 0;
  ModelBytes bytes;
};

// The range from two such addresses above base, or none when they make none.
std::optional<AddressRange> RangeOf(const std::uint8_t* p, std::uint64_t base, unsigned mask) {
  const std::uint64_t start = base + Address(p, mask);
  const std::uint64_t end = base + Address(p + 2, mask);
  if (start >= end) return std::nullopt;
  return AddressRange{start, end};
}

std::optional<ModelRange> ModelOf(const std::optional<AddressRange>& range) {
  if (!range) return std::nullopt;
  return ModelRange{range->start, range->end};
}

Case CaseOf(const std::uint8_t* data, size_t size) {
  Case c;
  const std::uint8_t flags = data[0];
  const std::uint64_t offset = kOffsets[data[2] % std::size(kOffsets)];
  c.fill = kFills[data[2] / std::size(kOffsets) % std::size(kFills)];
  const unsigned mask = AddressMask(data, size);
  ImageTransforms& t = c.transforms;
  if ((flags & 1) != 0) t.range = RangeOf(data + 3, offset, mask);
  if ((flags & 2) != 0) t.fillRange = RangeOf(data + 7, offset, mask);
  if ((flags & 4) != 0) {
    const CrcKind& kind = kCrcKinds[data[1] % std::size(kCrcKinds)];
    std::optional<AddressRange> over = (flags & 32) != 0 ? RangeOf(data + 13, offset, mask) : std::nullopt;
    const std::uint64_t at = offset + Address(data + 11, mask);
    if (over && over->Overlaps({at, at + kind.parameters.Bytes()})) over.reset();  // a usage error
    t.crc = CrcPlacement{&kind, at, over, (flags & 16) != 0};
  }
  if ((flags & 8) != 0) {
    t.lanes = 2 + data[1] / 8 % 4;
    t.laneBytes = (flags & 64) != 0 ? 2 : 1;
  }
  t.offset = offset;
  t.bounds = {offset, UINT64_MAX};

  c.model.range = ModelOf(t.range);
  c.model.fillRange = ModelOf(t.fillRange);
  if (t.crc) {
    const CrcParameters& p = t.crc->kind->parameters;
    c.model.crc = ModelCrc{p.width, p.poly, p.init, p.reflectIn, p.reflectOut, p.xorOut, t.crc->at,
                           ModelOf(t.crc->range), t.crc->bigEndian};
  }
  c.model.offset = offset;
  c.model.lanes = t.lanes;
  c.model.laneBytes = t.laneBytes;
  c.model.fill = c.fill;

  // Sections: a gap (a byte), a length (a byte), the bytes; the first gap
  // counted from just below the offset, so that a section may start below it.
  std::uint64_t at = offset >= 4 ? offset - 4 : 0;
  for (size_t i = 17; i + 2 <= size;) {
    at += data[i];
    const size_t length = std::min<size_t>(data[i + 1], size - i - 2);
    for (size_t j = 0; j < length; ++j) c.bytes.emplace_hint(c.bytes.end(), at++, data[i + 2 + j]);
    i += 2 + length;
  }
  return c;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "\nfuzz: %s\n", what.c_str());
  std::abort();
}

ByteImage ImageOf(const ModelBytes& bytes) {
  ByteImage image;
  // A run at a time, as a reader puts them.
  std::vector<std::uint8_t> run;
  std::uint64_t start = 0;
  auto flush = [&] {
    if (!run.empty()) image.Put(start, run.data(), run.size(), ByteSource{0, 1, 10, false});
    run.clear();
  };
  for (const auto& [address, value] : bytes) {
    if (run.empty() || start + run.size() != address || run.size() == 64) {
      flush();
      start = address;
    }
    run.push_back(value);
  }
  flush();
  if (image.Finish(OverlapRule::refuse)) Fail("the sections overlap");
  return image;
}

// Whether image holds just the bytes of the model: the same addresses, the
// same values. Compared in place, as both ascend.
bool Holds(const ByteImage& image, const ModelBytes& bytes) {
  auto next = bytes.begin();
  bool same = true;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* data, size_t size) {
    for (size_t i = 0; i < size && same; ++i) {
      same = next != bytes.end() && next->first == address + i && next->second == data[i];
      if (same) ++next;
    }
  });
  return same && next == bytes.end();
}

const char* RefusalName(TransformRefusal refusal) {
  switch (refusal) {
    case TransformRefusal::crcOverNothing:
      return "crc over nothing";
    case TransformRefusal::crcOnInputBytes:
      return "crc on input bytes";
    case TransformRefusal::outsideBounds:
      return "outside";
    case TransformRefusal::beyondLaneEnd:
      return "beyond its lane";
  }
  return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 17) return 0;
  const Case c = CaseOf(data, size);
  const StepsModelResult model = StepsModelRun(c.model, c.bytes);
  const TransformOutcome outcome = TransformImage(ImageOf(c.bytes), c.transforms, c.fill);
  const std::string refusal = outcome.refusal ? RefusalName(*outcome.refusal) : "";
  if (refusal != model.refusal) Fail("refusal: model '" + model.refusal + "', steps '" + refusal + "'");
  if (!refusal.empty()) {
    if (refusal != "crc over nothing" && outcome.refusalAddress != model.refusalAddress) Fail("refusal address");
    return 0;
  }
  if (c.transforms.crc) {
    if (!outcome.crc || outcome.crc->value != model.crcValue || outcome.crc->over.start != model.crcOver.start ||
        outcome.crc->over.end != model.crcOver.end) {
      Fail("crc differs");
    }
  }
  if (c.transforms.lanes <= 1) {
    if (outcome.images.size() != 1 || !Holds(outcome.images[0], model.image)) Fail("image differs");
    return 0;
  }
  if (outcome.images.size() != c.transforms.lanes) Fail("lane count");
  for (size_t lane = 0; lane < outcome.images.size(); ++lane) {
    if (!Holds(outcome.images[lane], model.lanes[lane])) Fail("lane " + std::to_string(lane) + " differs");
  }
  const ByteImage joined = InterleaveLanes(outcome.images, c.transforms.laneBytes, c.transforms.offset);
  if (!Holds(joined, model.image)) Fail("the lanes joined differ from the image");
  return 0;
}
