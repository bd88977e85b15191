#pragma once
// Runs of text checked many bytes at a time. Pure functions: no allocation,
// no failure.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/Cpu.h"

// True when none of the size bytes at text is below 0x20: no line end, no
// 0x00, no 0x1A, no other control byte.
inline bool AllPrintablePortable(const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20) return false;
  }
  return true;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// AllPrintablePortable sixteen at a time; a run of 16 or more ends with a
// block that overlaps the one before it.
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline bool AllPrintableSse2(const char* text, size_t size) {
  if (size < 16) return AllPrintablePortable(text, size);
  const __m128i space = _mm_set1_epi8(0x20);
  __m128i all = space;  // the running minimum of the bytes, unsigned
  for (size_t i = 0; i + 16 < size; i += 16) {
    all = _mm_min_epu8(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
  }
  all = _mm_min_epu8(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(all, space)) == 0xFFFF;
}

#endif

[[gnu::always_inline]] inline bool AllPrintable(const char* text, size_t size) {
  return WEXAL_PICK_SSE2(AllPrintableSse2(text, size), AllPrintablePortable(text, size));
}
