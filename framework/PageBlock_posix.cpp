// POSIX blocks: anonymous mappings. On Linux a block is aligned to the large
// page size and advised to take large pages; where the system has none, or
// refuses, it is made of ordinary pages all the same.

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "framework/PageBlock.h"

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

void* MapAnonymous(size_t size) {
  void* const p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

}  // namespace

PageBlock::PageBlock(size_t size) : size_(size) {
#if defined(MADV_HUGEPAGE)
  // Mapped with a large page's room to spare, then trimmed to an aligned start.
  auto* const mapped = static_cast<std::uint8_t*>(MapAnonymous(size + kLargePage));
  const auto address = reinterpret_cast<std::uintptr_t>(mapped);
  const size_t head = (kLargePage - address % kLargePage) % kLargePage;
  if (head > 0) ::munmap(mapped, head);
  ::munmap(mapped + head + size, kLargePage - head);
  data_ = mapped + head;
  ::madvise(data_, size, MADV_HUGEPAGE);  // a request: without large pages the block still works
#else
  data_ = static_cast<std::uint8_t*>(MapAnonymous(size));
#endif
}

void PageBlock::Release() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}
