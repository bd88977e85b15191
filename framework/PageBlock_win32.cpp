// Windows blocks: committed virtual memory, in ordinary pages.

#include <windows.h>

#include <new>

#include "framework/PageBlock.h"

std::uint8_t* PageBlock::Map(size_t size, bool) {
  auto* const data = static_cast<std::uint8_t*>(::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (data == nullptr) throw std::bad_alloc();
  return data;
}

void PageBlock::Unmap(std::uint8_t* data, size_t) noexcept { ::VirtualFree(data, 0, MEM_RELEASE); }
