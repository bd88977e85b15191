// What a block is, the same on every system; asking for it and giving it
// back are in PageBlock_posix.cpp and PageBlock_win32.cpp.

#include "framework/PageBlock.h"

#include <utility>

PageBlock::PageBlock(PageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PageBlock::~PageBlock() { Release(); }
