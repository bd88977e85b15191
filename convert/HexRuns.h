#pragma once
// Runs of hex digits, checked and summed many at a time: the per-record work
// of the record reader and of the checksums. Pure functions: no allocation,
// no failure.

#include <cstddef>
#include <cstdint>

#include "convert/HexDigits.h"
#include "framework/Cpu.h"

// The position of the first character of [text, text + size) that is not a
// hex digit, or size when they all are. One at a time: for the lines that
// are not well formed.
inline size_t FirstNonHexDigit(const char* text, size_t size) {
  size_t i = 0;
  while (i < size && IsHexDigit(text[i])) ++i;
  return i;
}

inline bool AllHexDigitsPortable(const char* text, size_t size) { return FirstNonHexDigit(text, size) == size; }

// The sum, modulo 256, of the bytes written by size hex digits (size even,
// all digits).
inline std::uint8_t SumOfHexBytesPortable(const char* digits, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += HexByte(digits + i);
  return static_cast<std::uint8_t>(sum);
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// For sixteen bytes: all ones where the byte is a hex digit of either case.
WEXAL_TARGET_SSE2 inline __m128i HexDigitMaskSse2(__m128i bytes) {
  // Signed compares: bytes from 0x80 up are negative, so never in range.
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
  return _mm_or_si128(digit, letter);
}

WEXAL_TARGET_SSE2 inline __m128i Load16Sse2(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// AllHexDigitsPortable sixteen at a time; a run of 16 or more ends with a
// block that overlaps the one before it.
WEXAL_TARGET_SSE2 inline bool AllHexDigitsSse2(const char* text, size_t size) {
  if (size < 16) return AllHexDigitsPortable(text, size);
  __m128i all = _mm_set1_epi8(-1);
  for (size_t i = 0; i + 16 < size; i += 16) all = _mm_and_si128(all, HexDigitMaskSse2(Load16Sse2(text + i)));
  all = _mm_and_si128(all, HexDigitMaskSse2(Load16Sse2(text + size - 16)));
  return _mm_movemask_epi8(all) == 0xFFFF;
}

// The values of sixteen hex digits: a digit's low four bits, plus 9 for a
// letter (bit 0x40).
WEXAL_TARGET_SSE2 inline __m128i HexDigitValuesSse2(__m128i digits) {
  const __m128i letterBit = _mm_set1_epi8(0x40);
  const __m128i letter = _mm_cmpeq_epi8(_mm_and_si128(digits, letterBit), letterBit);
  return _mm_add_epi8(_mm_and_si128(digits, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
}

// SumOfHexBytesPortable sixteen digits at a time: the first digit of each
// pair counts 16 times.
WEXAL_TARGET_SSE2 inline std::uint8_t SumOfHexBytesSse2(const char* digits, size_t size) {
  const __m128i firstOfPair = _mm_set1_epi16(0x00FF);
  __m128i high = _mm_setzero_si128();
  __m128i low = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i v = HexDigitValuesSse2(Load16Sse2(digits + i));
    high = _mm_add_epi64(high, _mm_sad_epu8(_mm_and_si128(v, firstOfPair), _mm_setzero_si128()));
    low = _mm_add_epi64(low, _mm_sad_epu8(_mm_andnot_si128(firstOfPair, v), _mm_setzero_si128()));
  }
  const __m128i sums = _mm_add_epi64(_mm_slli_epi64(high, 4), low);
  const auto total = static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
                     static_cast<unsigned>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  return static_cast<std::uint8_t>(total + SumOfHexBytesPortable(digits + i, size - i));
}

#endif

// True when all size characters at text are hex digits.
inline bool AllHexDigits(const char* text, size_t size) {
  return WEXAL_PICK_SSE2(AllHexDigitsSse2(text, size), AllHexDigitsPortable(text, size));
}

// The sum, modulo 256, of the bytes written by size hex digits (size even,
// all digits).
inline std::uint8_t SumOfHexBytes(const char* digits, size_t size) {
  return WEXAL_PICK_SSE2(SumOfHexBytesSse2(digits, size), SumOfHexBytesPortable(digits, size));
}
