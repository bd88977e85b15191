// What a block is, the same on every system, and the blocks kept for reuse;
// asking for one and giving it back are in PageBlock_posix.cpp and
// PageBlock_win32.cpp.

#include "framework/PageBlock.h"

#include <utility>

namespace {

// The blocks kept while a PageBlockReuse lives: a few, for the blocks of
// one image made after another's; a block given back beyond them goes back
// to the system.
struct KeptBlock {
  std::uint8_t* data;
  size_t size;
};
constexpr size_t kMostKept = 16;
KeptBlock kept[kMostKept];
size_t keptCount = 0;
unsigned reuses = 0;  // PageBlockReuse objects alive

}  // namespace

PageBlock::PageBlock(size_t size, bool mayTakeLargePages) : size_(size) {
  for (size_t i = keptCount; i-- > 0;) {
    if (kept[i].size == size) {
      data_ = kept[i].data;
      kept[i] = kept[--keptCount];
      return;
    }
  }
  data_ = Map(size, mayTakeLargePages);
}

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

void PageBlock::Release() noexcept {
  if (data_ == nullptr) return;
  if (reuses > 0 && keptCount < kMostKept) {
    kept[keptCount++] = {data_, size_};
  } else {
    Unmap(data_, size_);
  }
  data_ = nullptr;
  size_ = 0;
}

PageBlockReuse::PageBlockReuse() { ++reuses; }

PageBlockReuse::~PageBlockReuse() {
  if (--reuses > 0) return;
  while (keptCount > 0) {
    --keptCount;
    PageBlock::Unmap(kept[keptCount].data, kept[keptCount].size);
  }
}
