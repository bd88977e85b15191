#pragma once
// Memory straight from the system, in big blocks, for data that grows with
// the input (the bytes of a memory image): zero-filled pages, given back
// whole. A block may take the system's large pages where they come quickly
// (see PageBlock_posix.cpp). The one place that asks the system for memory.

#include <cstddef>
#include <cstdint>

class PageBlock {
 public:
  // size bytes, zero-filled, each page mapped on first touch;
  // mayTakeLargePages: in large pages while they come quickly, the first
  // touched here. Throws std::bad_alloc.
  explicit PageBlock(size_t size, bool mayTakeLargePages = false);
  PageBlock(PageBlock&& other) noexcept;
  PageBlock& operator=(PageBlock&& other) noexcept;
  PageBlock(const PageBlock&) = delete;
  PageBlock& operator=(const PageBlock&) = delete;
  ~PageBlock();

  std::uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  void Release() noexcept;

  std::uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
