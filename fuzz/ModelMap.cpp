#include "fuzz/ModelMap.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace model_memory {
namespace {

constexpr size_t kBlockBytes = size_t{1} << 20;
constexpr size_t kLargest = kBlockBytes / 16;  // larger ones: the ordinary allocator
constexpr size_t kAlign = alignof(std::max_align_t);

struct Blocks {
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t block = 0;    // the block being taken from
  size_t used = 0;     // its bytes taken
  size_t live = 0;     // the allocations not yet freed
};
Blocks memory;

}  // namespace

void* Allocate(size_t size) {
  if (size > kLargest) return ::operator new(size);
  size = (size + kAlign - 1) / kAlign * kAlign;
  if (memory.used + size > kBlockBytes) {
    ++memory.block;
    memory.used = 0;
  }
  if (memory.block == memory.blocks.size()) memory.blocks.push_back(std::make_unique<char[]>(kBlockBytes));
  void* const p = memory.blocks[memory.block].get() + memory.used;
  memory.used += size;
  ++memory.live;
  return p;
}

void Free(void* p, size_t size) noexcept {
  if (size > kLargest) {
    ::operator delete(p);
    return;
  }
  if (--memory.live == 0) memory.block = memory.used = 0;
}

}  // namespace model_memory
