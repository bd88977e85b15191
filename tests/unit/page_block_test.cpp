// Blocks of system memory: a fresh block is zero-filled over its whole
// size; while a PageBlockReuse lives, a block given back is what the next
// block of its size gets, bytes and all, and nothing is kept once the last
// one ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/PageBlock.h"

namespace {

constexpr size_t kSize = size_t{4} << 20;

bool AllZero(const PageBlock& block) {
  return std::all_of(block.Data(), block.Data() + block.Size(), [](std::uint8_t b) { return b == 0; });
}

void Mark(PageBlock& block, std::uint8_t value) {
  for (size_t at = 0; at < block.Size(); at += 4096) block.Data()[at] = value;
  block.Data()[block.Size() - 1] = value;
}

TEST(PageBlock, AFreshBlockIsZeroFilled) {
  for (const bool mayTakeLargePages : {false, true}) {
    PageBlock block(kSize, mayTakeLargePages);
    ASSERT_EQ(block.Size(), kSize);
    EXPECT_TRUE(AllZero(block));
    Mark(block, 0xA5);
    EXPECT_EQ(block.Data()[kSize - 1], 0xA5);
  }
}

TEST(PageBlock, ABlockGivenBackIsReusedWhileAReuseLives) {
  std::uint8_t* first = nullptr;
  {
    const PageBlockReuse reuse;
    {
      PageBlock block(kSize);
      Mark(block, 0x5A);
      first = block.Data();
    }
    {
      const PageBlockReuse nested;  // its end keeps the blocks for the outer one
    }
    PageBlock other(kSize / 2);  // another size: a fresh block
    EXPECT_TRUE(AllZero(other));
    PageBlock again(kSize);
    EXPECT_EQ(again.Data(), first);
    EXPECT_EQ(again.Data()[0], 0x5A);
    EXPECT_EQ(again.Data()[kSize - 1], 0x5A);
    // Moved blocks are given back once.
    std::optional<PageBlock> moved(std::move(again));
    moved.reset();
    PageBlock third(kSize);
    EXPECT_EQ(third.Data(), first);
    PageBlock fourth(kSize);
    EXPECT_NE(fourth.Data(), first);
    EXPECT_TRUE(AllZero(fourth));
  }
  // Without a reuse, what is given back goes back to the system.
  {
    PageBlock block(kSize);
    Mark(block, 0x77);
  }
  const PageBlock fresh(kSize);
  EXPECT_TRUE(AllZero(fresh));
}

// Blocks given back together, as many as the living reuses keep at most:
// a reuse inside one that keeps more keeps as many, and once it ends the
// outer one's count holds again.
TEST(PageBlock, AReuseKeepsAsManyBlocksAsItAsks) {
  constexpr size_t kMany = 40;
  const auto marked = [](size_t count) {
    std::vector<PageBlock> blocks;
    for (size_t i = 0; i < count; ++i) {
      blocks.emplace_back(size_t{64} << 10);
      Mark(blocks.back(), 0x3C);
    }
    return blocks;
  };
  const auto reused = [](size_t count) {
    std::vector<PageBlock> blocks;
    for (size_t i = 0; i < count; ++i) blocks.emplace_back(size_t{64} << 10);
    return static_cast<size_t>(std::count_if(blocks.begin(), blocks.end(),
                                             [](const PageBlock& block) { return block.Data()[0] == 0x3C; }));
  };
  const PageBlockReuse few;  // 16
  {
    const PageBlockReuse many(kMany);
    {
      const PageBlockReuse inner;  // asks fewer: the outer count holds
      marked(kMany);
    }
    EXPECT_EQ(reused(kMany), kMany);
    marked(kMany);
  }
  EXPECT_EQ(reused(kMany), 16u);
}

}  // namespace
