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
#include "convert/records/Record.h"
#include "convert/records/TextRuns.h"
#include "framework/Cpu.h"

// The characters of the record before its line end, the colon too.
inline constexpr size_t kSixteenLineText = 1 + FixedRecordDigits<kDataAt / 2>;

// The address of the line at line when it starts as a data record of 16
// bytes does (":10", four hex digits, "00"); else -1.
[[gnu::always_inline]] inline std::int32_t SixteenLineHead(const char* line) {
  if (std::memcmp(line, ":10", 3) != 0 || std::memcmp(line + 7, "00", 2) != 0) return -1;
  return HexWordValue(line + 3);
}

// For the kSixteenLineText characters at line (and 16 bytes readable from
// line + 27): when they are a data record of 16 bytes with nothing but hex
// digits after the colon, its address, sum the sum of the bytes they
// write, modulo 256, and checksum the last of them; else -1.
inline std::int32_t SixteenLineAddressDecodedPortable(const char* line, std::uint8_t& sum, std::uint8_t& checksum) {
  const std::int32_t address = SixteenLineHead(line);
  if (address < 0 || !DecodeOrSumIfHexDigitsPortable(line + 1, kSixteenLineText - 1, nullptr, sum)) return -1;
  checksum = HexByte(line + kSixteenLineText - 2);
  return address;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// SumOfDigitPairsSse2 for totals of at most 30 a byte (two blocks of
// digits' values, each at most 15), in fewer steps: times 0x1001, lane by
// lane, and each two lanes added (pmaddwd), a 32-bit sum holds 16 x the
// first digits' total plus the second's in its bits 8 to 15, above the
// first digits' total in its low byte (at most 60); the four such sums
// added up hold the sum in their bits 8 to 15, their low bytes (at most 240
// in all) carrying nothing into them. Where a character is not a hex digit
// the sum means nothing, and is not used.
WEXAL_TARGET_SSE2 inline std::uint8_t SumOfTwoBlocksPairsSse2(__m128i totals) {
  __m128i sums = _mm_madd_epi16(totals, _mm_set1_epi16(0x1001));
  sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
  sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(sums) >> 8);
}

// SixteenLineAddressDecodedPortable with the fields read one at a time (the
// count and type compared with "10" and "00", the address's and checksum's
// digits looked up) and the 32 data digits checked and summed in two blocks
// of sixteen (SumIfHexDigitsSse2's way).
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline std::int32_t SixteenLineAddressDecodedSse2(const char* line,
                                                                                   std::uint8_t& sum,
                                                                                   std::uint8_t& checksumByte) {
  const std::int32_t address = SixteenLineHead(line);
  const std::int32_t checksum = HexPairPlacesValue(line + kSixteenLineText - 2);
  if ((address | checksum) < 0) return -1;
  __m128i bad = _mm_setzero_si128();
  const __m128i totals =
      _mm_add_epi8(HexDigitValuesSse2(Load16Sse2(line + 9), bad), HexDigitValuesSse2(Load16Sse2(line + 25), bad));
  if (!NoneBadSse2(bad)) return -1;
  const std::uint8_t dataSum = SumOfTwoBlocksPairsSse2(totals);
  sum = static_cast<std::uint8_t>(0x10 + (address >> 8) + (address & 0xFF) + dataSum + checksum);
  checksumByte = static_cast<std::uint8_t>(checksum);
  return address;
}

#endif

// The address of the kSixteenLineText characters at line when they are a
// data record of 16 bytes: with decode, as SixteenLineAddressDecodedPortable
// says (sum and checksum set); without, when they are nothing but printable
// bytes (tested sixteen at a time, AllPrintable). Else -1.
template <bool decode>
[[gnu::always_inline]] inline std::int32_t SixteenLineAddress(const char* line, std::uint8_t& sum,
                                                              std::uint8_t& checksum) {
  if constexpr (decode) {
    return WEXAL_PICK_SSE2(SixteenLineAddressDecodedSse2(line, sum, checksum),
                           SixteenLineAddressDecodedPortable(line, sum, checksum));
  } else {
    const std::int32_t address = SixteenLineHead(line);
    if (address < 0 || !AllPrintable(line + 3, kSixteenLineText - 3)) return -1;
    return address;
  }
}
