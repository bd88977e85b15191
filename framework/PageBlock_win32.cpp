// Windows blocks: committed virtual memory, in ordinary pages.

#include <windows.h>

#include <new>

#include "framework/PageBlock.h"

PageBlock::PageBlock(size_t size, bool) : size_(size) {
  data_ = static_cast<std::uint8_t*>(::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (data_ == nullptr) throw std::bad_alloc();
}

void PageBlock::Release() noexcept {
  if (data_ != nullptr) ::VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}
