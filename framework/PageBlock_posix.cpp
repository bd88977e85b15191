// POSIX blocks: anonymous mappings, in the system's ordinary pages. Large
// pages are not asked for: on a virtual machine whose host takes back the
// guest's free memory (free page reporting), a fresh 2 MiB page costs the
// host's fault and clearing too, about five times what ordinary pages of
// the same size cost; on other systems large pages would save little (the
// clearing costs the same either way).

#include <sys/mman.h>

#include <new>

#include "framework/PageBlock.h"

PageBlock::PageBlock(size_t size) : size_(size) {
  void* const p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<std::uint8_t*>(p);
}

void PageBlock::Release() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}
