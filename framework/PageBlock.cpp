// What a block is, the same on every system, and the blocks kept for reuse;
// asking for one and giving it back are in PageBlock_posix.cpp and
// PageBlock_win32.cpp.

#include "framework/PageBlock.h"

#include <algorithm>
#include <utility>

namespace {

// The blocks kept while a PageBlockReuse lives, as many as the living
// reuses keep at most; a block given back beyond them goes back to the
// system. None are kept while no reuse lives.
struct KeptBlock {
  std::uint8_t* data;
  size_t size;
};
KeptBlock kept[PageBlockReuse::kMostKept];
size_t keptCount = 0;
size_t mostKept = 0;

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
  if (keptCount < mostKept) {
    kept[keptCount++] = {data_, size_};
  } else {
    Unmap(data_, size_);
  }
  data_ = nullptr;
  size_ = 0;
}

PageBlockReuse::PageBlockReuse(size_t most) : outerKept_(mostKept) {
  mostKept = std::max(mostKept, std::min(most, kMostKept));
}

PageBlockReuse::~PageBlockReuse() {
  mostKept = outerKept_;
  while (keptCount > mostKept) {
    --keptCount;
    PageBlock::Unmap(kept[keptCount].data, kept[keptCount].size);
  }
}
