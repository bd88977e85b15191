// POSIX blocks: anonymous mappings. On Linux a block that may take large
// pages (transparent huge pages: one page fault and one clearing per 2 MiB
// instead of 512 faults) asks for them for as long as they come quickly. On
// a virtual machine whose host takes back the guest's free memory (free
// page reporting), a large page made of such memory costs the host's faults
// as well, about five times what ordinary pages of the same size cost; so
// the first large page of a block is touched here, timed, and once one was
// slow, the rest of that block and every later block take ordinary pages.
// A block's other large pages are touched when they are first written, as
// ordinary pages are: a block holds no more pages than its bytes need. Once
// one came quickly, a block that was not to try them (the first block of
// another image, such as a lane's) takes them too: the run has a large
// image, and they come quickly.

#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>

#include "framework/PageBlock.h"

namespace {

void* MapAnonymous(size_t size) {
  void* const p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
#define WEXAL_LARGE_PAGES 1

constexpr size_t kLargePage = size_t{2} << 20;

// A first touch of a large page that takes longer than this was not made
// of memory at hand: clearing 2 MiB takes about 0.1 ms, 512 ordinary pages
// about 1.2 ms on a virtual machine, a large page the host must supply 4 to
// 8 ms.
constexpr std::chrono::microseconds kSlowLargePage{1000};

// What the large pages of this run have shown: none touched yet, one came
// quickly (and none slowly), or one came slowly.
enum class LargePages : std::uint8_t { untried, quick, slow };
std::atomic<LargePages> largePages{LargePages::untried};

// Maps size bytes (a multiple of kLargePage) aligned to large pages, asks
// for them, and touches the first, timed: when it was slow, the rest takes
// ordinary pages.
std::uint8_t* MapLargePages(size_t size) {
  // Mapped with a large page's room to spare, then trimmed to an aligned start.
  auto* const mapped = static_cast<std::uint8_t*>(MapAnonymous(size + kLargePage));
  const auto address = reinterpret_cast<std::uintptr_t>(mapped);
  const size_t head = (kLargePage - address % kLargePage) % kLargePage;
  if (head > 0) ::munmap(mapped, head);
  ::munmap(mapped + head + size, kLargePage - head);
  std::uint8_t* const data = mapped + head;
  ::madvise(data, size, MADV_HUGEPAGE);  // a request: without large pages the block still works
  const auto start = std::chrono::steady_clock::now();
  *static_cast<volatile std::uint8_t*>(data) = 0;
  if (std::chrono::steady_clock::now() - start >= kSlowLargePage) {
    largePages = LargePages::slow;
    if (size > kLargePage) ::madvise(data + kLargePage, size - kLargePage, MADV_NOHUGEPAGE);
  } else if (largePages == LargePages::untried) {
    largePages = LargePages::quick;
  }
  return data;
}

#endif

}  // namespace

std::uint8_t* PageBlock::Map(size_t size, bool mayTakeLargePages) {
#if defined(WEXAL_LARGE_PAGES)
  const LargePages seen = largePages;
  if (size % kLargePage == 0 && (seen == LargePages::quick || (mayTakeLargePages && seen == LargePages::untried))) {
    return MapLargePages(size);
  }
#else
  (void)mayTakeLargePages;
#endif
  return static_cast<std::uint8_t*>(MapAnonymous(size));
}

void PageBlock::Unmap(std::uint8_t* data, size_t size) noexcept { ::munmap(data, size); }
