#pragma once
// Whole data words (4 characters) written with their bytes swapped:
// characters 3, 4, 1, 2. One, two or four words at a time.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Writes the 4 characters at word swapped: characters 3, 4, 1, 2. As one
// 32-bit value that is a rotation by 16 bits, whatever the byte order.
inline void SwapWholeWord(const char* word, char* out) {
  std::uint32_t bits;
  std::memcpy(&bits, word, sizeof bits);
  bits = std::rotl(bits, 16);
  std::memcpy(out, &bits, sizeof bits);
}

// SwapWholeWord for the 8 characters at words, two words at once.
inline void SwapTwoWholeWords(const char* words, char* out) {
  constexpr std::uint64_t kLowHalves = 0x0000FFFF0000FFFFu;
  std::uint64_t bits;
  std::memcpy(&bits, words, sizeof bits);
  bits = ((bits >> 16) & kLowHalves) | ((bits & kLowHalves) << 16);
  std::memcpy(out, &bits, sizeof bits);
}

// SwapWholeWord for the 16 characters at words, four words at once.
inline void SwapFourWholeWords(const char* words, char* out) {
#if defined(__SSE2__)
  constexpr int kPairsSwapped = 0xB1;  // 16-bit lanes 1, 0, 3, 2
  const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bits, kPairsSwapped), kPairsSwapped);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), swapped);
#else
  SwapTwoWholeWords(words, out);
  SwapTwoWholeWords(words + 8, out + 8);
#endif
}
