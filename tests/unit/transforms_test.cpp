// The steps between reading and writing an image (range, fill range, CRC,
// lanes, interleave) against byte-by-byte models of the same rules, on small
// images with gaps and sections that start off a lane boundary.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "convert/image/ByteImage.h"
#include "convert/image/Transforms.h"

namespace {

using Bytes = std::map<std::uint64_t, std::uint8_t>;

struct Section {
  std::uint64_t address;
  std::vector<std::uint8_t> bytes;
};

ByteImage ImageOf(const std::vector<Section>& sections) {
  ByteImage image;
  std::uint64_t line = 1;
  for (const Section& section : sections) {
    image.Put(section.address, section.bytes.data(), section.bytes.size(), ByteSource{0, line++, 10, false});
  }
  EXPECT_FALSE(image.Finish(OverlapRule::refuse));
  return image;
}

ByteImage ImageOf(const Bytes& bytes) {
  ByteImage image;
  for (const auto& [address, value] : bytes) image.Put(address, &value, 1, ByteSource{0, 1, 10, false});
  EXPECT_FALSE(image.Finish(OverlapRule::refuse));
  return image;
}

// The same bytes, each stretch of consecutive ones in one put, as a reader
// puts a record.
ByteImage ImageOfStretches(const Bytes& bytes) {
  ByteImage image;
  std::vector<std::uint8_t> stretch;
  std::uint64_t start = 0;
  std::uint64_t line = 1;
  const auto put = [&] {
    if (!stretch.empty()) image.Put(start, stretch.data(), stretch.size(), ByteSource{0, line++, 10, false});
    stretch.clear();
  };
  for (const auto& [address, value] : bytes) {
    if (stretch.empty() || start + stretch.size() != address) {
      put();
      start = address;
    }
    stretch.push_back(value);
  }
  put();
  EXPECT_FALSE(image.Finish(OverlapRule::refuse));
  return image;
}

Bytes BytesOf(const ByteImage& image) {
  Bytes bytes;
  std::uint64_t end = 0;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* data, size_t size) {
    EXPECT_GE(address, end) << "runs out of order";
    end = address + size;
    for (size_t i = 0; i < size; ++i) bytes[address + i] = data[i];
  });
  return bytes;
}

std::vector<std::uint8_t> Counting(size_t size, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

Bytes RandomBytes(unsigned seed, std::uint64_t base) {
  std::mt19937 random(seed);
  Bytes bytes;
  std::uint64_t at = base + random() % 7;
  for (int section = 0; section < 12; ++section) {
    const auto size = static_cast<unsigned>(random() % 40 + 1);
    for (unsigned i = 0; i < size; ++i) bytes[at++] = static_cast<std::uint8_t>(random());
    at += random() % 20;
  }
  return bytes;
}

// The steps to take, named one by one.
struct Steps : ImageTransforms {
  Steps& Range(AddressRange r) { range = r; return *this; }
  Steps& FillRange(AddressRange r) { fillRange = r; return *this; }
  Steps& CrcAt(const CrcKind* kind, std::uint64_t at, std::optional<AddressRange> over = std::nullopt,
               bool bigEndian = false) {
    crc = CrcPlacement{kind, at, over, bigEndian};
    return *this;
  }
  Steps& Lanes(unsigned n, unsigned bytes = 1, std::uint64_t from = 0) {
    lanes = n;
    laneBytes = bytes;
    offset = from;
    return *this;
  }
};

TransformOutcome Transform(const ByteImage& image, const ImageTransforms& transforms, std::uint8_t fill = 0) {
  ByteImage copy;
  image.ForEachRun(
      [&](std::uint64_t address, const std::uint8_t* data, size_t size) { copy.AppendRun(address, data, size); });
  return TransformImage(std::move(copy), transforms, fill);
}

TEST(Transforms, RangeKeepsOnlyTheBytesInside) {
  const ByteImage image = ImageOf({{0x10, Counting(16, 0)}, {0x30, Counting(16, 0x40)}});
  struct Case {
    AddressRange range;
    Bytes expected;
  };
  Bytes all = BytesOf(image);
  auto inside = [&all](std::uint64_t start, std::uint64_t end) {
    Bytes kept;
    for (const auto& [address, value] : all) {
      if (address >= start && address < end) kept[address] = value;
    }
    return kept;
  };
  const Case cases[] = {
      {{0, 0x100}, all},          {{0x10, 0x40}, all},      {{0x14, 0x18}, inside(0x14, 0x18)},
      {{0x18, 0x34}, inside(0x18, 0x34)}, {{0x20, 0x30}, {}}, {{0x3F, 0x40}, inside(0x3F, 0x40)},
  };
  for (const Case& c : cases) {
    const TransformOutcome outcome = Transform(image, Steps().Range(c.range));
    ASSERT_EQ(outcome.images.size(), 1U);
    EXPECT_EQ(BytesOf(outcome.images[0]), c.expected) << c.range.start << ".." << c.range.end;
  }
}

TEST(Transforms, FillRangeFillsOnlyTheHolesInside) {
  const ByteImage image = ImageOf({{0x10, Counting(4, 1)}, {0x20, Counting(4, 9)}});
  for (const AddressRange range : {AddressRange{0x0, 0x30}, AddressRange{0x12, 0x22}, AddressRange{0x14, 0x20},
                                   AddressRange{0x100, 0x140}, AddressRange{0, 0x30000}}) {
    Bytes expected = BytesOf(image);
    for (std::uint64_t at = range.start; at < range.end; ++at) expected.emplace(at, 0xFF);
    const TransformOutcome outcome = Transform(image, Steps().FillRange(range), 0xFF);
    EXPECT_EQ(BytesOf(outcome.images[0]), expected) << range.start << ".." << range.end;
  }
}

// The CRC over the lowest byte up to the address by default, holes as the
// fill byte: the same as the CRC of the dense bytes.
TEST(Transforms, CrcCountsHolesAsTheFillByteAndIsStoredInEitherOrder) {
  const ByteImage image = ImageOf({{0x1000, Counting(5, 0x31)}, {0x1008, Counting(3, 0x36)}});
  const std::vector<std::uint8_t> dense = {0x31, 0x32, 0x33, 0x34, 0x35, 0xFF, 0xFF, 0xFF, 0x36, 0x37, 0x38, 0xFF};
  struct Case {
    const char16_t* name;
    bool bigEndian;
  };
  for (const Case c : {Case{u"crc32", false}, Case{u"crc32", true}, Case{u"crc16-xmodem", false},
                       Case{u"crc16-modbus", true}}) {
    const CrcKind* kind = CrcNamed(c.name);
    Crc expected(kind->parameters);
    expected.Update(dense.data(), dense.size());
    const TransformOutcome outcome =
        Transform(image, Steps().CrcAt(kind, 0x100C, std::nullopt, c.bigEndian), 0xFF);
    ASSERT_FALSE(outcome.refusal);
    ASSERT_TRUE(outcome.crc);
    EXPECT_EQ(outcome.crc->value, expected.Value());
    EXPECT_EQ(outcome.crc->over.start, 0x1000U);
    EXPECT_EQ(outcome.crc->over.end, 0x100CU);
    Bytes bytes = BytesOf(outcome.images[0]);
    const unsigned n = kind->parameters.Bytes();
    for (unsigned i = 0; i < n; ++i) {
      const unsigned shift = 8 * (c.bigEndian ? n - 1 - i : i);
      EXPECT_EQ(bytes[0x100C + i], static_cast<std::uint8_t>(expected.Value() >> shift));
    }
    EXPECT_EQ(bytes.size(), 8U + n) << "holes stay holes";
  }
}

TEST(Transforms, CrcOverAGivenRangeTakesOnlyThatRange) {
  const ByteImage image = ImageOf({{0x0, Counting(0x40, 0)}});
  const CrcKind* kind = CrcNamed(u"crc32c");
  const std::vector<std::uint8_t> inside = Counting(0x10, 0x20);
  Crc expected(kind->parameters);
  expected.Update(inside.data(), inside.size());
  const TransformOutcome outcome = Transform(image, Steps().CrcAt(kind, 0x80, AddressRange{0x20, 0x30}));
  ASSERT_TRUE(outcome.crc);
  EXPECT_EQ(outcome.crc->value, expected.Value());
}

// Filled bytes give way to the CRC; bytes an input set refuse it.
TEST(Transforms, CrcOverwritesFilledBytesButNotInputBytes) {
  const ByteImage image = ImageOf({{0x0, Counting(0x10, 0)}, {0x1E, {0xAA}}});
  const CrcKind* kind = CrcNamed(u"crc32");
  {
    const TransformOutcome outcome =
        Transform(image, Steps().FillRange({0, 0x40}).CrcAt(kind, 0x3C), 0xFF);
    ASSERT_FALSE(outcome.refusal);
    std::vector<std::uint8_t> dense(0x3C, 0xFF);
    for (std::uint8_t i = 0; i < 0x10; ++i) dense[i] = i;
    dense[0x1E] = 0xAA;
    Crc expected(kind->parameters);
    expected.Update(dense.data(), dense.size());
    Bytes bytes = BytesOf(outcome.images[0]);
    EXPECT_EQ(bytes.size(), 0x40U);
    EXPECT_EQ(std::uint32_t{bytes[0x3C]} | std::uint32_t{bytes[0x3D]} << 8 | std::uint32_t{bytes[0x3E]} << 16 |
                  std::uint32_t{bytes[0x3F]} << 24,
              expected.Value());
  }
  {
    const TransformOutcome outcome = Transform(image, Steps().CrcAt(kind, 0x1C));
    ASSERT_TRUE(outcome.refusal);
    EXPECT_EQ(*outcome.refusal, TransformRefusal::crcOnInputBytes);
    EXPECT_EQ(outcome.refusalAddress, 0x1EU);
    EXPECT_TRUE(outcome.images.empty());
  }
  {
    const TransformOutcome outcome = Transform(ImageOf({{0x100, Counting(4, 0)}}), Steps().CrcAt(kind, 0x10));
    ASSERT_TRUE(outcome.refusal);
    EXPECT_EQ(*outcome.refusal, TransformRefusal::crcOverNothing);
  }
}

// The lanes as the rule states them, one byte at a time.
std::vector<Bytes> LanesModel(const Bytes& bytes, std::uint64_t offset, unsigned lanes, unsigned laneBytes) {
  std::vector<Bytes> model(lanes);
  for (const auto& [address, value] : bytes) {
    const std::uint64_t a = address - offset;
    model[(a / laneBytes) % lanes][(a / (laneBytes * lanes)) * laneBytes + a % laneBytes] = value;
  }
  return model;
}

TEST(Transforms, LanesFollowTheAddressNotTheSectionStart) {
  struct Case {
    unsigned lanes, laneBytes;
    std::uint64_t offset;
  };
  const Case cases[] = {{2, 1, 0}, {2, 2, 0}, {4, 1, 0}, {4, 2, 0x100}, {3, 1, 0x101}, {8, 2, 0x8000000}};
  for (const Case& c : cases) {
    for (unsigned seed = 0; seed < 20; ++seed) {
      Bytes bytes = RandomBytes(seed, c.offset);
      // Twice, a stretch long enough for the gathering's vector loops, from
      // an odd address.
      for (std::uint64_t at = 0; seed < 2 && at < 5000; ++at) {
        bytes[c.offset + 0x1001 + at] = static_cast<std::uint8_t>(at * 7 + at / 256);
      }
      const TransformOutcome outcome =
          Transform(ImageOfStretches(bytes), Steps().Lanes(c.lanes, c.laneBytes, c.offset));
      const std::vector<Bytes> model = LanesModel(bytes, c.offset, c.lanes, c.laneBytes);
      ASSERT_EQ(outcome.images.size(), c.lanes);
      for (unsigned lane = 0; lane < c.lanes; ++lane) {
        EXPECT_EQ(BytesOf(outcome.images[lane]), model[lane])
            << c.lanes << " lanes of " << c.laneBytes << ", seed " << seed << ", lane " << lane;
      }
    }
  }
}

// A byte at or past laneEnd in its lane refuses the image: the lowest such
// image address is named, whichever lane it is in.
TEST(Transforms, ABytePastItsLanesEndIsRefusedAtTheFirstSuch) {
  struct Case {
    unsigned lanes, laneBytes;
    std::uint64_t offset;
  };
  const Case cases[] = {{2, 1, 0}, {2, 2, 0}, {4, 1, 0x100}, {4, 2, 0x101}, {3, 2, 0}, {3, 1, 0x8000000}};
  for (const Case& c : cases) {
    for (unsigned seed = 0; seed < 10; ++seed) {
      const Bytes bytes = RandomBytes(seed, c.offset);
      for (const std::uint64_t laneEnd : {0U, 1U, 5U, 16U, 31U, 64U, 101U, 1000U}) {
        std::optional<std::uint64_t> expected;
        for (const auto& [address, value] : bytes) {
          const std::uint64_t a = address - c.offset;
          if ((a / (c.laneBytes * c.lanes)) * c.laneBytes + a % c.laneBytes >= laneEnd) {
            expected = address;
            break;
          }
        }
        Steps steps;
        steps.Lanes(c.lanes, c.laneBytes, c.offset);
        steps.laneEnd = laneEnd;
        const TransformOutcome outcome = Transform(ImageOfStretches(bytes), steps);
        const std::string what = std::to_string(c.lanes) + " lanes of " + std::to_string(c.laneBytes) + ", seed " +
                                 std::to_string(seed) + ", lane end " + std::to_string(laneEnd);
        ASSERT_EQ(outcome.refusal.has_value(), expected.has_value()) << what;
        if (expected) {
          EXPECT_EQ(*outcome.refusal, TransformRefusal::beyondLaneEnd) << what;
          EXPECT_EQ(outcome.refusalAddress, *expected) << what;
          EXPECT_TRUE(outcome.images.empty()) << what;
        } else {
          EXPECT_EQ(outcome.images.size(), c.lanes) << what;
        }
      }
    }
  }
}

// A 16-bit image whose one section starts at an odd address: its first byte
// is in the odd lane, the next in the even lane's next byte.
TEST(Transforms, ASectionStartingOffALaneBoundaryLandsInTheRightLanes) {
  const ByteImage image = ImageOf({{0x101, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5}}});
  const TransformOutcome outcome = Transform(image, Steps().Lanes(2, 1, 0x100));
  ASSERT_EQ(outcome.images.size(), 2U);
  EXPECT_EQ(BytesOf(outcome.images[0]), (Bytes{{1, 0xA2}, {2, 0xA4}}));
  EXPECT_EQ(BytesOf(outcome.images[1]), (Bytes{{0, 0xA1}, {1, 0xA3}, {2, 0xA5}}));
}

TEST(Transforms, InterleaveGivesBackTheSplitBytes) {
  for (const unsigned lanes : {2U, 3U, 4U}) {
    for (const unsigned laneBytes : {1U, 2U}) {
      for (unsigned seed = 0; seed < 10; ++seed) {
        const std::uint64_t offset = seed % 2 == 0 ? 0 : 0x8000000;
        Bytes bytes = RandomBytes(seed, offset);
        // Twice, a stretch long enough to cross the joining's windows.
        for (std::uint64_t at = 0; seed < 2 && at < 300000; ++at) bytes[offset + 0x1000 + at] = static_cast<std::uint8_t>(at * 7);
        const TransformOutcome split =
            Transform(ImageOf(bytes), Steps().Lanes(lanes, laneBytes, offset));
        const ByteImage joined = InterleaveLanes(split.images, laneBytes, offset);
        EXPECT_EQ(BytesOf(joined), bytes) << lanes << " lanes of " << laneBytes << ", seed " << seed;
      }
    }
  }
}

// Small images, whose joining takes a window no larger than the lanes span,
// in the shapes that move its windows: a lowest lane address far from 0 and
// off a lane boundary, a span across a 4 KiB boundary of lane addresses, a
// single byte, two small clusters far apart, one byte in one lane only.
TEST(Transforms, InterleaveGivesBackSmallImagesAnywhere) {
  const struct {
    const char* shape;
    std::vector<Section> sections;  // addresses above the offset
  } cases[] = {
      {"one byte at 0", {{0, {0x11}}}},
      {"one byte far up, odd", {{0x123457, {0x22}}}},
      {"a few bytes off a row", {{0x1003, Counting(5, 0x30)}}},
      {"across a 4 KiB boundary of the lanes", {{4 * 4096 - 13, Counting(40, 0x40)}}},
      {"two clusters far apart", {{0x17, Counting(3, 0x50)}, {0x9000F, Counting(9, 0x60)}}},
      {"a whole row and a byte", {{0x800, Counting(9, 0x70)}}},
  };
  for (const unsigned lanes : {2U, 3U, 4U}) {
    for (const unsigned laneBytes : {1U, 2U}) {
      for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{0x8000001}}) {
        for (const auto& c : cases) {
          std::vector<Section> sections = c.sections;
          for (Section& section : sections) section.address += offset;
          const ByteImage image = ImageOf(sections);
          const TransformOutcome split = Transform(image, Steps().Lanes(lanes, laneBytes, offset));
          ASSERT_EQ(split.images.size(), lanes) << c.shape;
          const ByteImage joined = InterleaveLanes(split.images, laneBytes, offset);
          EXPECT_EQ(BytesOf(joined), BytesOf(image))
              << c.shape << ", " << lanes << " lanes of " << laneBytes << ", offset " << offset;
        }
      }
    }
  }
}

// An image's bytes as runs of consecutive addresses: (start, bytes) each.
std::vector<std::pair<std::uint64_t, std::string>> RunsOf(const ByteImage& image) {
  std::vector<std::pair<std::uint64_t, std::string>> runs;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* bytes, size_t size) {
    if (runs.empty() || runs.back().first + runs.back().second.size() != address) runs.emplace_back(address, "");
    runs.back().second.append(reinterpret_cast<const char*>(bytes), size);
  });
  return runs;
}

// All the lanes at once, in one pass over the image, are the lanes made one
// at a time: runs of any length at any place, longer than a pass's stretch
// too.
TEST(Transforms, AllLanesAtOnceAreTheLanesOneAtATime) {
  const std::vector<Section> images[] = {
      {{0x17, Counting(3, 0x50)}, {0x9000F, Counting(9, 0x60)}},
      {{0x1003, Counting(200000, 0x30)}},
      {{0x5, Counting(70000, 0x11)}, {0x11175, Counting(1, 0x22)}, {0x11177, Counting(300000, 0x33)}},
  };
  for (const unsigned lanes : {1U, 2U, 3U, 4U, 5U}) {
    for (const unsigned laneBytes : {1U, 2U}) {
      for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{3}}) {
        for (const auto& sections : images) {
          const ByteImage image = ImageOf(sections);
          ImageTransforms steps;
          steps.offset = offset;
          steps.lanes = lanes;
          steps.laneBytes = laneBytes;
          const std::vector<ByteImage> all = LanesOf(image, steps);
          ASSERT_EQ(all.size(), lanes);
          for (unsigned lane = 0; lane < lanes; ++lane) {
            EXPECT_EQ(RunsOf(all[lane]), RunsOf(LaneOf(image, steps, lane)))
                << lanes << " lanes of " << laneBytes << ", offset " << offset << ", lane " << lane;
          }
        }
      }
    }
  }
}

// The steps in their order: the range crops before the fill, the CRC sees
// the filled bytes, the lanes split the CRC too.
TEST(Transforms, StepsRunInTheirFixedOrder) {
  const ByteImage image = ImageOf({{0x0, Counting(8, 0x10)}, {0x20, Counting(8, 0x20)}});
  const CrcKind* kind = CrcNamed(u"crc16-arc");
  const TransformOutcome outcome = Transform(image, Steps().Range({0, 0x10}).FillRange({0, 0x10}).CrcAt(kind, 0x0E).Lanes(2),
                                             0xFF);
  std::vector<std::uint8_t> dense(0x0E, 0xFF);
  for (std::uint8_t i = 0; i < 8; ++i) dense[i] = static_cast<std::uint8_t>(0x10 + i);
  Crc expected(kind->parameters);
  expected.Update(dense.data(), dense.size());
  Bytes whole;
  for (std::uint64_t i = 0; i < 0x0E; ++i) whole[i] = dense[i];
  whole[0x0E] = static_cast<std::uint8_t>(expected.Value());
  whole[0x0F] = static_cast<std::uint8_t>(expected.Value() >> 8);
  const std::vector<Bytes> model = LanesModel(whole, 0, 2, 1);
  ASSERT_EQ(outcome.images.size(), 2U);
  EXPECT_EQ(BytesOf(outcome.images[0]), model[0]);
  EXPECT_EQ(BytesOf(outcome.images[1]), model[1]);
}

}  // namespace
