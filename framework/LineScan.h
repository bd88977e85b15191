#pragma once
// Finding where a line's text may stop: the bytes LF, CR, 0x00 and 0x1A.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/Cpu.h"

// Bytes that may end a line's text: LF, CR, 0x00 and 0x1A.
inline constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  table['\n'] = table['\r'] = table['\0'] = table[0x1A] = true;
  return table;
}();

// The first special byte in [p, end), or end. All four are below 0x20, so
// eight bytes at a time are let through when none of them is below 0x20.
inline const char* FindSpecialPortable(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (((word - 0x20 * kOnes) & ~word & kHighBits) != 0) break;  // some byte is below 0x20
      p += 8;
    }
    for (const char* const stop = end - p > 8 ? p + 8 : end; p != stop; ++p) {
      if (kSpecial[static_cast<unsigned char>(*p)]) return p;
    }
    if (p == end) return end;
  }
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// FindSpecialPortable sixteen bytes at a time: only the bytes below 0x20 are
// looked at one by one.
WEXAL_TARGET_SSE2 inline const char* FindSpecialSse2(const char* p, const char* end) {
  const __m128i below = _mm_set1_epi8(0x1F);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, below), bytes);  // byte <= 0x1F
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(low)); mask != 0; mask &= mask - 1) {
      const char* const candidate = p + std::countr_zero(mask);
      if (kSpecial[static_cast<unsigned char>(*candidate)]) return candidate;
    }
  }
  while (p != end && !kSpecial[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

#endif

// The first special byte in [p, end), or end.
inline const char* FindSpecial(const char* p, const char* end) {
  return WEXAL_PICK_SSE2(FindSpecialSse2(p, end), FindSpecialPortable(p, end));
}
