#pragma once
// A data word written with its two bytes swapped: a word is four characters,
// two hex digits a byte, and comes out as characters 3, 4, 1, 2 (0102 becomes
// 0201). The one place that knows the swap.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/Cpu.h"

// Writes the 4 characters at word swapped. As one 32-bit value that is a
// rotation by 16 bits, whatever the byte order.
inline void SwapWholeWord(const char* word, char* out) {
  std::uint32_t bits;
  std::memcpy(&bits, word, sizeof bits);
  bits = std::rotl(bits, 16);
  std::memcpy(out, &bits, sizeof bits);
}

// SwapWholeWord for the 16 characters at words, four words at once.
inline void SwapFourWholeWordsPortable(const char* words, char* out) {
  constexpr std::uint64_t kLowHalves = 0x0000FFFF0000FFFFu;
  for (int half = 0; half < 2; ++half, words += 8, out += 8) {
    std::uint64_t bits;
    std::memcpy(&bits, words, sizeof bits);
    bits = ((bits >> 16) & kLowHalves) | ((bits & kLowHalves) << 16);
    std::memcpy(out, &bits, sizeof bits);
  }
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

WEXAL_TARGET_SSE2 inline void SwapFourWholeWordsSse2(const char* words, char* out) {
  constexpr int kPairsSwapped = 0xB1;  // 16-bit lanes 1, 0, 3, 2
  const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bits, kPairsSwapped), kPairsSwapped);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), swapped);
}

#endif

inline void SwapFourWholeWords(const char* words, char* out) {
  WEXAL_PICK_SSE2(SwapFourWholeWordsSse2(words, out), SwapFourWholeWordsPortable(words, out));
}

#if defined(WEXAL_HAS_SSSE3_KERNELS)

// The 32 characters of eight whole words at words, each swapped and after a
// space, at out (40 characters), by byte shuffles: characters 0 to 15 from
// the first sixteen, 16 to 31 from the last four of those and the first
// twelve of the next, 24 to 39 from the last sixteen. Returns the end.
WEXAL_TARGET_SSSE3 inline char* SwapEightWholeWordsSpacedSsse3(const char* words, char* out) {
  constexpr char s = 0x20;  // a space, put in where a shuffle leaves 0 (-1 picks nothing)
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 16));
  const __m128i middle = _mm_alignr_epi8(last, first, 12);
  const __m128i toFirst = _mm_setr_epi8(-1, 2, 3, 0, 1, -1, 6, 7, 4, 5, -1, 10, 11, 8, 9, -1);
  const __m128i spacesFirst = _mm_setr_epi8(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, s);
  const __m128i toMiddle = _mm_setr_epi8(2, 3, 0, 1, -1, 6, 7, 4, 5, -1, 10, 11, 8, 9, -1, 14);
  const __m128i spacesMiddle = _mm_setr_epi8(0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0);
  const __m128i toLast = _mm_setr_epi8(1, -1, 6, 7, 4, 5, -1, 10, 11, 8, 9, -1, 14, 15, 12, 13);
  const __m128i spacesLast = _mm_setr_epi8(0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(first, toFirst), spacesFirst));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                   _mm_or_si128(_mm_shuffle_epi8(middle, toMiddle), spacesMiddle));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm_or_si128(_mm_shuffle_epi8(last, toLast), spacesLast));
  return out + 40;
}

#endif

// Writes word (0 to 4 characters, fewer than 4 only where a line runs out)
// swapped: its last two characters, then its first two (abcd -> cdab,
// abc -> bcab, ab -> abab, a -> aa). Returns the end of what it wrote.
inline char* SwapWord(std::string_view word, char* out) {
  if (word.size() == 4) {
    SwapWholeWord(word.data(), out);
    return out + 4;
  }
  const size_t half = word.size() < 2 ? word.size() : 2;
  std::memcpy(out, word.data() + word.size() - half, half);
  std::memcpy(out + half, word.data(), half);
  return out + 2 * half;
}
