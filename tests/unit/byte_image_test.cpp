// The byte image on its own: pieces put in any order settle into ascending,
// non-overlapping runs; a byte set twice keeps its first value (refuse: the
// same value, else the first conflict in put order naming both places) or
// its last (later); the places of bytes survive settling, so that a later
// conflict still names the right line, column or offset.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "convert/image/ByteImage.h"

namespace {

// One put: bytes at address from source.
struct PutCase {
  std::uint64_t address;
  std::string bytes;
  ByteSource source;
};

ByteSource Line(std::uint16_t input, std::uint64_t line, std::uint16_t column = 10) {
  return {input, line, column, false};
}
ByteSource Offset(std::uint16_t input, std::uint64_t offset) { return {input, offset, 0, true}; }

// The image's bytes, address by address, and checks its runs ascend without overlap.
std::map<std::uint64_t, char> BytesOf(const ByteImage& image) {
  std::map<std::uint64_t, char> bytes;
  std::uint64_t end = 0;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* data, size_t size) {
    EXPECT_GE(address, end) << "runs ascend and do not overlap";
    EXPECT_GT(size, 0u);
    for (size_t i = 0; i < size; ++i) bytes[address + i] = static_cast<char>(data[i]);
    end = address + size;
  });
  EXPECT_EQ(image.End(), end);
  return bytes;
}

std::map<std::uint64_t, char> Expected(std::uint64_t address, const std::string& bytes) {
  std::map<std::uint64_t, char> expected;
  for (size_t i = 0; i < bytes.size(); ++i) expected[address + i] = bytes[i];
  return expected;
}

TEST(ByteImage, PutsSettleIntoAscendingRuns) {
  const struct {
    const char* what;
    std::vector<PutCase> puts;
    OverlapRule rule;
    std::uint64_t at;
    std::string bytes;  // the image: these bytes from at on
  } cases[] = {
      {"ascending, record after record", {{0, "ab", Line(0, 1)}, {2, "cd", Line(0, 2)}, {4, "e", Line(0, 3)}},
       OverlapRule::refuse, 0, "abcde"},
      {"descending", {{4, "e", Line(0, 1)}, {2, "cd", Line(0, 2)}, {0, "ab", Line(0, 3)}}, OverlapRule::refuse, 0,
       "abcde"},
      {"the same value twice", {{0, "abcd", Line(0, 1)}, {1, "bc", Line(1, 1)}}, OverlapRule::refuse, 0, "abcd"},
      {"a record over two others and the gap between", {{0, "a", Line(0, 1)}, {3, "d", Line(0, 2)},
       {0, "abcd", Line(0, 3)}}, OverlapRule::refuse, 0, "abcd"},
      {"later wins over earlier", {{0, "aaaa", Line(0, 1)}, {1, "XY", Line(1, 1)}}, OverlapRule::later, 0, "aXYa"},
      {"later wins within one input", {{0, "aaaa", Line(0, 1)}, {2, "Z", Line(0, 2)}}, OverlapRule::later, 0,
       "aaZa"},
      {"the latest of three", {{0, "abc", Line(0, 1)}, {1, "X", Line(1, 1)}, {1, "Y", Line(2, 1)}},
       OverlapRule::later, 0, "aYc"},
      {"an earlier put fills around a later one", {{0, "Q", Line(1, 1)}, {0, "abc", Line(0, 1)}}, OverlapRule::later,
       0, "abc"},
      {"binary bytes then records over them", {{0x10, "0123456789", Offset(0, 0)}, {0x12, "xy", Line(1, 1)}},
       OverlapRule::later, 0x10, "01xy456789"},
      {"two ascending runs: the bytes, then what fills their holes",
       {{0, "a", Line(0, 1)}, {2, "c", Line(0, 2)}, {4, "e", Line(0, 3)}, {1, "b", {}}, {3, "d", {}}},
       OverlapRule::refuse, 0, "abcde"},
      {"two runs that overlap, the later put wins across them",
       {{0, "aaaa", Line(0, 1)}, {6, "cc", Line(0, 2)}, {2, "XXXXX", Line(1, 1)}, {8, "d", Line(1, 2)}},
       OverlapRule::later, 0, "aaXXXXXcd"},
      {"more runs than are merged: ten descending",
       {{9, "j", Line(0, 1)}, {8, "i", Line(0, 2)}, {7, "h", Line(0, 3)}, {6, "g", Line(0, 4)}, {5, "f", Line(0, 5)},
        {4, "e", Line(0, 6)}, {3, "d", Line(0, 7)}, {2, "c", Line(0, 8)}, {1, "b", Line(0, 9)}, {0, "a", Line(0, 10)}},
       OverlapRule::refuse, 0, "abcdefghij"},
  };
  for (const auto& c : cases) {
    ByteImage image;
    for (const PutCase& put : c.puts) {
      image.Put(put.address, reinterpret_cast<const std::uint8_t*>(put.bytes.data()), put.bytes.size(), put.source);
    }
    EXPECT_FALSE(image.Finish(c.rule)) << c.what;
    EXPECT_EQ(BytesOf(image), Expected(c.at, c.bytes)) << c.what;
  }
}

// Runs too long to merge in a small buffer are sorted: the same image.
TEST(ByteImage, LongRunsSettleAsShortOnesDo) {
  for (const std::uint64_t count : {std::uint64_t{100}, std::uint64_t{70000}}) {
    ByteImage image;
    for (const std::uint64_t parity : {0u, 1u}) {
      for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t address = 2 * i + parity;
        const auto value = static_cast<std::uint8_t>(address * 7);
        image.Put(address, &value, 1, parity == 0 ? Line(0, i + 1) : ByteSource{});
      }
    }
    EXPECT_FALSE(image.Finish(OverlapRule::refuse)) << count;
    const std::map<std::uint64_t, char> bytes = BytesOf(image);
    ASSERT_EQ(bytes.size(), 2 * count);
    for (const auto& [address, value] : bytes) {
      if (value != static_cast<char>(address * 7)) FAIL() << count << " pieces a run: byte " << address;
    }
  }
}

TEST(ByteImage, AConflictNamesTheFirstLaterPutAndTheEarlierOne) {
  const struct {
    const char* what;
    std::vector<PutCase> puts;
    std::uint64_t address;
    char held;
    BytePlace at, heldBy;
  } cases[] = {
      {"one byte", {{0, "ab", Line(0, 1)}, {1, "X", Line(0, 2)}}, 1, 'b', {0, 2, 10}, {0, 1, 12}},
      {"the column of the byte in a longer record", {{0, "abcd", Line(0, 1)}, {0, "abXd", Line(1, 7)}}, 2, 'c',
       {1, 7, 14}, {0, 1, 14}},
      {"a record of a run of records names its own line",
       {{0, "ab", Line(0, 1)}, {2, "cd", Line(0, 2)}, {4, "ef", Line(0, 3)}, {5, "X", Line(1, 1)}}, 5, 'f',
       {1, 1, 10}, {0, 3, 12}},
      {"the earliest later put, whatever the address",
       {{0, "ab", Line(0, 1)}, {0x100, "c", Line(0, 2)}, {0x100, "X", Line(1, 1)}, {0, "Y", Line(1, 2)}}, 0x100, 'c',
       {1, 1, 10}, {0, 2, 10}},
      {"binary offsets", {{0x10, "0123", Offset(0, 0)}, {0x20, "ab", Offset(0, 0x10)}, {0x21, "X", Line(1, 4)}},
       0x21, 'b', {1, 4, 10}, {0, 0x11, 0}},
      {"a record split at a segment's end keeps its columns", {{0, "abcd", {0, 1, 16, false}}, {2, "X", Line(1, 1)}},
       2, 'c', {1, 1, 10}, {0, 1, 20}},
  };
  for (const auto& c : cases) {
    ByteImage image;
    for (const PutCase& put : c.puts) {
      image.Put(put.address, reinterpret_cast<const std::uint8_t*>(put.bytes.data()), put.bytes.size(), put.source);
    }
    const std::optional<ByteImage::Conflict> conflict = image.Finish(OverlapRule::refuse);
    ASSERT_TRUE(conflict) << c.what;
    EXPECT_EQ(conflict->address, c.address) << c.what;
    EXPECT_EQ(conflict->held, static_cast<std::uint8_t>(c.held)) << c.what;
    EXPECT_EQ(conflict->at.input, c.at.input) << c.what;
    EXPECT_EQ(conflict->at.place, c.at.place) << c.what;
    EXPECT_EQ(conflict->at.column, c.at.column) << c.what;
    EXPECT_EQ(conflict->heldBy.input, c.heldBy.input) << c.what;
    EXPECT_EQ(conflict->heldBy.place, c.heldBy.place) << c.what;
    EXPECT_EQ(conflict->heldBy.column, c.heldBy.column) << c.what;
  }
}

TEST(ByteImage, PlacesSurviveSettlingForTheNextInput) {
  // Input 0 is settled (its records overlap with the same values), then
  // input 1 conflicts inside a record that settling cut in the middle.
  ByteImage image;
  const std::string record = "abcdefgh";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  image.Put(0, bytes, 8, Line(0, 1));
  image.Put(8, bytes, 8, Line(0, 2));
  image.Put(3, bytes + 3, 2, Line(0, 3));  // the same values again
  ASSERT_FALSE(image.Finish(OverlapRule::refuse));
  const std::uint8_t other = 'X';
  image.Put(13, &other, 1, Line(1, 9));
  const auto conflict = image.Finish(OverlapRule::refuse);
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->held, 'f');
  EXPECT_EQ(conflict->heldBy.place, 2u);
  EXPECT_EQ(conflict->heldBy.column, 20u);
  // And one inside the first record, after the part the line 3 record overlapped.
  ByteImage again;
  again.Put(0, bytes, 8, Line(0, 1));
  again.Put(3, bytes + 3, 2, Line(0, 3));
  ASSERT_FALSE(again.Finish(OverlapRule::refuse));
  again.Put(6, &other, 1, Line(1, 1));
  const auto inFirst = again.Finish(OverlapRule::refuse);
  ASSERT_TRUE(inFirst);
  EXPECT_EQ(inFirst->heldBy.place, 1u);
  EXPECT_EQ(inFirst->heldBy.column, 22u);
}

TEST(ByteImage, LargeBinaryInputsAndAppendedRunsSpanArenaBlocks) {
  std::string big(ByteArena::kBlockSize + 1000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ByteImage image;
  image.Put(0x100, reinterpret_cast<const std::uint8_t*>(big.data()), big.size(), Offset(0, 0));
  ASSERT_FALSE(image.Finish(OverlapRule::refuse));
  const std::uint8_t tail[3] = {1, 2, 3};
  image.AppendRun(image.End() + 5, tail, 3);
  std::string seen;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t* data, size_t size) {
    if (address < 0x100 + big.size()) seen.append(reinterpret_cast<const char*>(data), size);
  });
  EXPECT_EQ(seen, big);
  EXPECT_EQ(image.End(), 0x100 + big.size() + 5 + 3);
  // A conflict deep in the second block names its offset.
  const std::uint8_t other = static_cast<std::uint8_t>(big[ByteArena::kBlockSize + 10] + 1);
  image.Put(0x100 + ByteArena::kBlockSize + 10, &other, 1, Line(1, 1));
  const auto conflict = image.Finish(OverlapRule::refuse);
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->heldBy.place, ByteArena::kBlockSize + 10);
}

TEST(ByteImage, CropKeepsTheBytesInsideWithTheirPlaces) {
  // Three records of 8 bytes on lines 1 to 3 (0x10 to 0x27), a binary part
  // at 0x40; each crop against the bytes it must leave, then a conflict
  // at a kept byte names the record and column it came from.
  const std::string record = "abcdefgh";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  const std::string binary = "0123456789";
  const auto build = [&] {
    ByteImage image;
    for (std::uint64_t line = 1; line <= 3; ++line) image.Put(0x10 + 8 * (line - 1), bytes, 8, Line(0, line));
    image.Put(0x40, reinterpret_cast<const std::uint8_t*>(binary.data()), binary.size(), Offset(0, 0));
    EXPECT_FALSE(image.Finish(OverlapRule::refuse));
    return image;
  };
  std::map<std::uint64_t, char> all = BytesOf(build());
  const struct {
    std::uint64_t start, end;
  } crops[] = {{0, 0x100}, {0x13, 0x100}, {0x13, 0x15}, {0x18, 0x20}, {0x1B, 0x43}, {0x28, 0x40}, {0x45, 0x46},
               {0x4A, 0x100}, {0, 0x10}, {0x20, 0x20}};
  for (const auto& crop : crops) {
    ByteImage image = build();
    image.Crop(crop.start, crop.end);
    std::map<std::uint64_t, char> expected;
    for (const auto& [address, value] : all) {
      if (address >= crop.start && address < crop.end) expected[address] = value;
    }
    EXPECT_EQ(BytesOf(image), expected) << crop.start << ".." << crop.end;
    EXPECT_EQ(image.Empty(), expected.empty()) << crop.start << ".." << crop.end;
    if (expected.empty()) continue;
    // Every kept byte still names where it came from.
    for (const auto& [address, value] : expected) {
      ByteImage again = build();
      again.Crop(crop.start, crop.end);
      const std::uint8_t other = static_cast<std::uint8_t>(value + 1);
      again.Put(address, &other, 1, Line(1, 1));
      const auto conflict = again.Finish(OverlapRule::refuse);
      ASSERT_TRUE(conflict) << address;
      const bool inRecords = address < 0x28;
      EXPECT_EQ(conflict->heldBy.place, inRecords ? (address - 0x10) / 8 + 1 : address - 0x40) << address;
      EXPECT_EQ(conflict->heldBy.column, inRecords ? 10 + 2 * ((address - 0x10) % 8) : 0) << address;
    }
  }
}

// Records the parts an image drains, and can refuse them.
struct PartsSeen final : ByteImageDrain {
  bool refuse = false;
  int asked = 0;
  std::map<std::uint64_t, char> bytes;
  std::vector<size_t> sizes;  // the bytes of each part
  std::uint64_t end = 0;      // of the last part

  bool Take(const ByteImage& part) override {
    ++asked;
    if (refuse) return false;
    size_t size = 0;
    part.ForEachRun([&](std::uint64_t address, const std::uint8_t* data, size_t count) {
      EXPECT_GE(address, end) << "each part above the one before";
      for (size_t i = 0; i < count; ++i) bytes[address + i] = static_cast<char>(data[i]);
      size += count;
      end = address + count;
    });
    sizes.push_back(size);
    return true;
  }
};

// Records of 16 bytes at addresses from first on, step apart, the bytes
// telling the record's number; also into expected.
void PutRecords(ByteImage& image, std::uint64_t first, std::uint64_t step, int records, int line,
                std::map<std::uint64_t, char>& expected) {
  for (int r = 0; r < records; ++r) {
    std::uint8_t data[16];
    for (int i = 0; i < 16; ++i) data[i] = static_cast<std::uint8_t>(r * 3 + i + line);
    const std::uint64_t address = first + static_cast<std::uint64_t>(r) * step;
    image.Put(address, data, 16, Line(0, static_cast<std::uint64_t>(line + r)));
    for (int i = 0; i < 16; ++i) expected[address + static_cast<std::uint64_t>(i)] = static_cast<char>(data[i]);
  }
}

TEST(ByteImage, AnImageInAscendingOrderDrainsInPartsOfItsWindow) {
  ByteImage image;
  PartsSeen seen;
  image.DrainInto(&seen, 256);
  std::map<std::uint64_t, char> expected;
  PutRecords(image, 0x40, 16, 100, 1, expected);   // consecutive
  PutRecords(image, 0x1000, 32, 50, 200, expected);  // with gaps
  ASSERT_FALSE(image.Finish(OverlapRule::refuse));
  ASSERT_GE(seen.sizes.size(), 2400u / 256);
  for (const size_t size : seen.sizes) EXPECT_LE(size, 256u);
  std::map<std::uint64_t, char> all = seen.bytes;
  const std::map<std::uint64_t, char> rest = BytesOf(image);
  EXPECT_GT(rest.begin()->first, seen.end - 1) << "the rest lies above the parts";
  all.insert(rest.begin(), rest.end());
  EXPECT_EQ(all, expected);
  EXPECT_EQ(image.End(), 0x1000u + 49 * 32 + 16);
}

TEST(ByteImage, AByteBelowTheDrainedOnesAbandonsTheDrainingAndOneAboveEndsIt) {
  {
    ByteImage image;
    PartsSeen seen;
    image.DrainInto(&seen, 256);
    std::map<std::uint64_t, char> expected;
    PutRecords(image, 0, 16, 40, 1, expected);
    ASSERT_FALSE(seen.sizes.empty());
    const std::uint8_t byte = 1;
    EXPECT_THROW(image.Put(seen.end - 1, &byte, 1, Line(0, 99)), ImageDrainAbandoned);
  }
  // Out of order above what was drained: the rest is held, and settled.
  ByteImage image;
  PartsSeen seen;
  image.DrainInto(&seen, 256);
  std::map<std::uint64_t, char> expected;
  PutRecords(image, 0, 16, 40, 1, expected);
  const size_t parts = seen.sizes.size();
  PutRecords(image, 0x2000, -std::uint64_t{16}, 40, 100, expected);  // descending
  EXPECT_EQ(seen.sizes.size(), parts) << "no part after the order broke";
  ASSERT_FALSE(image.Finish(OverlapRule::refuse));
  std::map<std::uint64_t, char> all = seen.bytes;
  const std::map<std::uint64_t, char> rest = BytesOf(image);
  all.insert(rest.begin(), rest.end());
  EXPECT_EQ(all, expected);
}

TEST(ByteImage, ADrainThatRefusesLeavesTheImageWhole) {
  ByteImage image;
  PartsSeen seen;
  seen.refuse = true;
  image.DrainInto(&seen, 256);
  std::map<std::uint64_t, char> expected;
  PutRecords(image, 0, 16, 100, 1, expected);
  // A binary input's bytes go on in pieces of the window too.
  std::string big(1000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 5);
  image.Put(0x1000, reinterpret_cast<const std::uint8_t*>(big.data()), big.size(), Offset(1, 0));
  for (size_t i = 0; i < big.size(); ++i) expected[0x1000 + i] = big[i];
  ASSERT_FALSE(image.Finish(OverlapRule::refuse));
  EXPECT_EQ(seen.asked, 1);
  EXPECT_EQ(BytesOf(image), expected);
}

}  // namespace
