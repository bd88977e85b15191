#pragma once
// Memory straight from the system, in big blocks, for data that grows with
// the input (the bytes of a memory image): zero-filled pages, given back
// whole. A block may take the system's large pages where they come quickly
// (see PageBlock_posix.cpp). The one place that asks the system for memory.

#include <cstddef>
#include <cstdint>

class PageBlock {
 public:
  // size bytes, each page mapped on first touch: zero-filled, or, taken
  // from a PageBlockReuse, whatever its last owner left in it.
  // mayTakeLargePages: in large pages while they come quickly, the first
  // touched here; without it, only once one has come quickly (and none
  // slowly) in this run. Throws std::bad_alloc.
  explicit PageBlock(size_t size, bool mayTakeLargePages = false);
  PageBlock(PageBlock&& other) noexcept;
  PageBlock& operator=(PageBlock&& other) noexcept;
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;
  ~PageBlock();

  std::uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  friend class PageBlockReuse;

  // Asking the system and giving back, one way per system.
  static std::uint8_t* Map(size_t size, bool mayTakeLargePages);
  static void Unmap(std::uint8_t* data, size_t size) noexcept;

  void Release() noexcept;

  std::uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// While one lives, a block given back keeps its pages and the next block
// of its size takes them, as they are, instead of fresh ones: a fresh page
// costs a fault and its clearing (on a virtual machine, 2 to 3 us each), a
// kept one nothing. For blocks made one after another, such as the images
// of an image's lanes written one at a time. When the last one ends the
// kept blocks go back to the system. Blocks are made and given back on one
// thread, and reuses end in the reverse order of their making.
class PageBlockReuse {
 public:
  static constexpr size_t kMostKept = 256;
  // Keeps up to mostKept blocks (at most kMostKept) while it lives: a few
  // for the lanes of one image, more where many images live at once and
  // are given back together, as a fuzzer's inputs do, each block holding
  // only the pages its image touched.
  explicit PageBlockReuse(size_t mostKept = 16);
  ~PageBlockReuse();
  PageBlockReuse(const PageBlockReuse&) = delete;
  PageBlockReuse& operator=(const PageBlockReuse&) = delete;

 private:
  size_t outerKept_;  // what the reuses living before this one kept
};
