#pragma once
// Memory straight from the system, in big blocks, for data that grows with
// the input (the bytes of a memory image). Where the system has large pages
// (Linux's transparent huge pages) a block is aligned to them and asks for
// them: one page fault per 2 MiB instead of one per 4 KiB. The one place
// that asks the system for memory.

#include <cstddef>
#include <cstdint>

class PageBlock {
 public:
  // size bytes, zero-filled. Throws std::bad_alloc.
  explicit PageBlock(size_t size);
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
