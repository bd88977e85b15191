#pragma once
// The maps the models keep one entry a byte in. Their nodes come from large
// blocks of memory taken in turn, all given back at once when the last node
// is freed (at the end of each input), so that a node costs a few
// instructions and not a call to the sanitizers' allocator, which would
// otherwise take most of an image model's time.

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace model_memory {

// size bytes aligned for any node; freed by Free with the same size.
void* Allocate(size_t size);
void Free(void* p, size_t size) noexcept;

}  // namespace model_memory

template <class T>
struct ModelAllocator {
  using value_type = T;
  ModelAllocator() = default;
  template <class U>
  explicit(false) ModelAllocator(const ModelAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(model_memory::Allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { model_memory::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const ModelAllocator<U>&) const noexcept {
    return true;
  }
};

template <class Key, class Value>
using ModelMap = std::map<Key, Value, std::less<Key>, ModelAllocator<std::pair<const Key, Value>>>;
