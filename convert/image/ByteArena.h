#pragma once
// Storage for the bytes of a memory image: handed out from big blocks of
// system memory (PageBlock), never given back one by one, all freed with the
// arena. A first touch of the bytes costs a page fault per large page where
// the system has them, not one per 4 KiB.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/PageBlock.h"

class ByteArena {
 public:
  // The most one Allocate hands out.
  static constexpr size_t kMaxAllocation = size_t{1} << 20;

  // size bytes (1 to kMaxAllocation), valid as long as the arena. Throws
  // std::bad_alloc.
  std::uint8_t* Allocate(size_t size) {
    if (blocks_.empty() || blocks_.back().Size() - used_ < size) AddBlock();
    std::uint8_t* const bytes = blocks_.back().Data() + used_;
    used_ += size;
    return bytes;
  }

 private:
  static constexpr size_t kBlockSize = size_t{4} << 20;

  void AddBlock() {
    blocks_.emplace_back(kBlockSize);
    used_ = 0;
  }

  std::vector<PageBlock> blocks_;
  size_t used_ = 0;  // in the last block
};
