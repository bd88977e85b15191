#pragma once
// The commonest line of all, a data record of 16 bytes: ":10", four hex
// digits of address, "00", 32 data characters and a checksum of two, 43
// characters before its line end. Its checks, each of a fixed size. Pure
// functions: no allocation, no failure.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/records/HexField.h"
#include "convert/records/HexRuns.h"
#include "convert/records/TextRuns.h"
#include "framework/Cpu.h"

// The characters of the record before its line end, the colon too.
inline constexpr size_t kSixteenLineText = 1 + 2 + 4 + 2 + 2 * 16 + 2;

// For the kSixteenLineText characters at line (and 16 bytes readable from
// line + 27): when they are a data record of 16 bytes, nothing but printable
// bytes (decode: nothing but hex digits after the colon, and sum the sum of
// the bytes they write, modulo 256), its address; else -1.
template <bool decode>
inline std::int32_t SixteenLineAddressPortable(const char* line, std::uint8_t& sum) {
  if (std::memcmp(line, ":10", 3) != 0 || std::memcmp(line + 7, "00", 2) != 0) return -1;
  const std::int32_t address = HexWordValue(line + 3);
  if (address < 0) return -1;
  if constexpr (decode) {
    if (!DecodeOrSumIfHexDigitsPortable(line + 1, kSixteenLineText - 1, nullptr, sum)) return -1;
  } else if (!AllPrintablePortable(line + 3, kSixteenLineText - 3)) {
    return -1;
  }
  return address;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// SixteenLineAddressPortable<true> in three blocks of sixteen characters
// after the colon (the last overlapping the one before it), checked and
// summed as hex digits (SumIfHexDigitsSse2's way); the count and type
// compared with "10" and "00", and the address taken from the first block's
// digit values.
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline std::int32_t SixteenLineAddressDecodedSse2(const char* line,
                                                                                   std::uint8_t& sum) {
  if (line[0] != ':') return -1;
  const __m128i first = Load16Sse2(line + 1);
  // Bits 0, 1, 6 and 7 of the mask: the count "10" and the type "00".
  const __m128i shape = _mm_setr_epi8('1', '0', 0, 0, 0, 0, '0', '0', 0, 0, 0, 0, 0, 0, 0, 0);
  constexpr int kShapeBits = 0xC3;
  const int shapeMask = _mm_movemask_epi8(_mm_cmpeq_epi8(first, shape)) & kShapeBits;
  __m128i bad = _mm_setzero_si128();
  const __m128i values = HexDigitValuesSse2(first, bad);
  const __m128i valuesAfter = HexDigitValuesSse2(Load16Sse2(line + 17), bad);
  // Of the last block, the ten characters after the second's.
  const __m128i valuesLast = _mm_and_si128(HexDigitValuesSse2(Load16Sse2(line + 27), bad), FreshPairsSse2(10));
  const int hexMask = _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128()));
  const __m128i totals = _mm_add_epi8(_mm_add_epi8(values, valuesAfter), valuesLast);
  sum = SumOfLanesSse2(_mm_add_epi16(_mm_slli_epi16(totals, 4), _mm_srli_epi16(totals, 8)));
  if (hexMask != 0xFFFF || shapeMask != kShapeBits) return -1;
  // The address's four digit values, one a byte, first digit lowest: two
  // bytes of a digit pair each, then the two bytes.
  const auto digits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(values, 2)));
  const std::uint32_t pairs = (digits & 0x000F000Fu) << 4 | (digits >> 8 & 0x000F000Fu);
  return static_cast<std::int32_t>((pairs & 0xFFu) << 8 | (pairs >> 16 & 0xFFu));
}

#endif

template <bool decode>
[[gnu::always_inline]] inline std::int32_t SixteenLineAddress(const char* line, std::uint8_t& sum) {
  if constexpr (decode) {
    return WEXAL_PICK_SSE2(SixteenLineAddressDecodedSse2(line, sum), SixteenLineAddressPortable<true>(line, sum));
  } else {
    // Read plainly, the fields one at a time and the printable test
    // sixteen bytes at a time (AllPrintable).
    if (std::memcmp(line, ":10", 3) != 0 || std::memcmp(line + 7, "00", 2) != 0) return -1;
    const std::int32_t address = HexWordValue(line + 3);
    if (address < 0 || !AllPrintable(line + 3, kSixteenLineText - 3)) return -1;
    return address;
  }
}
