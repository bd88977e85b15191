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
// write, modulo 256, and besidesAddress that sum less the address's bytes
// and the checksum (SumBesidesAddressOf); else -1.
inline std::int32_t SixteenLineAddressDecodedPortable(const char* line, std::uint8_t& sum,
                                                      std::uint8_t& besidesAddress) {
  const std::int32_t address = SixteenLineHead(line);
  if (address < 0 || !DecodeOrSumIfHexDigitsPortable(line + 1, kSixteenLineText - 1, nullptr, sum)) return -1;
  besidesAddress = SumBesidesAddressOf<false>(line + 1, kSixteenLineText - 1, nullptr, sum);
  return address;
}

// The address of a 16-byte line (SixteenLineHead) and its checksum's value
// (HexPairPlacesValue), for the vector kernels; false when either is not
// there.
[[gnu::always_inline]] inline bool SixteenLineEnds(const char* line, std::int32_t& address, std::int32_t& checksum) {
  address = SixteenLineHead(line);
  checksum = HexPairPlacesValue(line + kSixteenLineText - 2);
  if ((address | checksum) < 0) return false;
  if (address < 0) __builtin_unreachable();  // (what the test above says, and the callers may count on)
  return true;
}

// For a data record of 16 bytes whose data's bytes sum to dataSum (modulo
// 256) and whose address and checksum are as given: sum, the sum of all
// its bytes, and besidesAddress, that of its count's, type's and data's
// (the type's is 0). Returns address, for the kernels' callers.
[[gnu::always_inline]] inline std::int32_t SixteenLineSums(unsigned dataSum, std::int32_t address,
                                                           std::int32_t checksum, std::uint8_t& sum,
                                                           std::uint8_t& besidesAddress) {
  const unsigned countAndData = 0x10u + dataSum;
  sum = static_cast<std::uint8_t>(countAndData + SumOfWordBytes(static_cast<std::uint16_t>(address)) +
                                  static_cast<unsigned>(checksum));
  besidesAddress = static_cast<std::uint8_t>(countAndData);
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
                                                                                   std::uint8_t& besidesAddress) {
  std::int32_t address = 0;
  std::int32_t checksum = 0;
  if (!SixteenLineEnds(line, address, checksum)) return -1;
  __m128i bad = _mm_setzero_si128();
  const __m128i totals =
      _mm_add_epi8(HexDigitValuesSse2(Load16Sse2(line + 9), bad), HexDigitValuesSse2(Load16Sse2(line + 25), bad));
  if (!NoneBadSse2(bad)) return -1;
  return SixteenLineSums(SumOfTwoBlocksPairsSse2(totals), address, checksum, sum, besidesAddress);
}

#endif

#if defined(WEXAL_HAS_SSSE3_KERNELS)

// The sum, modulo 256, of the bytes that the sixteen digits' values of each
// of two blocks write (HexDigitValuesSse2), by SSSE3's multiply-add of
// bytes: each pair's byte in one step (pmaddubsw, the first value times 16,
// the second times 1), a block's eight bytes in 16-bit lanes whose high
// bytes are zero; the two blocks' lanes added byte by byte, modulo 256, and
// the sixteen bytes summed (psadbw). Where a character is not a hex digit
// the sum means nothing, and is not used.
WEXAL_TARGET_SSSE3 inline std::uint8_t SumOfTwoBlocksBytesSsse3(__m128i first, __m128i second) {
  const __m128i sixteenAndOne = _mm_set1_epi16(0x0110);  // the bytes 16, 1 in each lane
  const __m128i bytes =
      _mm_add_epi8(_mm_maddubs_epi16(first, sixteenAndOne), _mm_maddubs_epi16(second, sixteenAndOne));
  const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_shuffle_epi32(halves, 0x4E))));
}

// SixteenLineAddressDecodedSse2 with the data's sum taken by
// SumOfTwoBlocksBytesSsse3.
WEXAL_TARGET_SSSE3 inline std::int32_t SixteenLineAddressDecodedSsse3(const char* line, std::uint8_t& sum,
                                                                      std::uint8_t& besidesAddress) {
  std::int32_t address = 0;
  std::int32_t checksum = 0;
  if (!SixteenLineEnds(line, address, checksum)) return -1;
  __m128i bad = _mm_setzero_si128();
  const __m128i first = HexDigitValuesSse2(Load16Sse2(line + 9), bad);
  const __m128i second = HexDigitValuesSse2(Load16Sse2(line + 25), bad);
  if (!NoneBadSse2(bad)) return -1;
  return SixteenLineSums(SumOfTwoBlocksBytesSsse3(first, second), address, checksum, sum, besidesAddress);
}

#endif

#if defined(WEXAL_HAS_AVX2_KERNELS)

// The vector of 32 bytes of value c, its value hidden from the compiler:
// it then keeps the vector in a register (or reads it from the stack) rather
// than build it anew on every line of a loop from a general register, as it
// builds such constants for AVX2.
WEXAL_TARGET_AVX2 inline __m256i KeptBytesAvx2(char c) {
  __m256i bytes = _mm256_set1_epi8(c);
  asm("" : "+x"(bytes));
  return bytes;
}

// SixteenLineAddressDecodedSsse3 with the 32 data digits in one block of
// AVX2 (HexDigitValuesSse2's test and values, 32 at a time), each pair's
// byte by one multiply-add of bytes (the first value times 16, the second
// times 1: at most 255, in a 16-bit lane), the two halves' lanes added byte
// by byte, modulo 256, packed and summed (psadbw).
WEXAL_TARGET_AVX2 inline std::int32_t SixteenLineAddressDecodedAvx2(const char* line, std::uint8_t& sum,
                                                                    std::uint8_t& besidesAddress) {
  std::int32_t address = 0;
  std::int32_t checksum = 0;
  if (!SixteenLineEnds(line, address, checksum)) return -1;
  const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 9));
  const __m256i digit = _mm256_sub_epi8(block, KeptBytesAvx2('0'));
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(block, KeptBytesAvx2(0x20)), KeptBytesAvx2('a'));
  const __m256i overDigit = _mm256_adds_epu8(digit, KeptBytesAvx2(0x76));
  const __m256i overLetter = _mm256_adds_epu8(letter, KeptBytesAvx2(0x7A));
  if (_mm256_movemask_epi8(_mm256_min_epu8(overDigit, overLetter)) != 0) return -1;
  const __m256i values = _mm256_min_epu8(digit, _mm256_add_epi8(letter, KeptBytesAvx2(10)));
  const __m256i bytes = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x0110));  // the bytes 16, 1 in each lane
  const __m128i halves = _mm_add_epi8(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
  const __m128i total = _mm_sad_epu8(_mm_packus_epi16(halves, halves), _mm_setzero_si128());
  return SixteenLineSums(static_cast<unsigned>(_mm_cvtsi128_si32(total)), address, checksum, sum, besidesAddress);
}

#endif

// The address of the kSixteenLineText characters at line when they are a
// data record of 16 bytes: with decode, as SixteenLineAddressDecodedPortable
// says (sum and besidesAddress set); without, when they are nothing but printable
// bytes (tested sixteen at a time, AllPrintable). Else -1. With the kernels
// that kernels says (called only where the processor runs them).
template <bool decode, LoopKernels kernels = LoopKernels::picked>
[[gnu::always_inline]] inline std::int32_t SixteenLineAddress(const char* line, std::uint8_t& sum,
                                                              std::uint8_t& besidesAddress) {
#if defined(WEXAL_HAS_AVX2_KERNELS)
  if constexpr (decode && kernels == LoopKernels::avx2) return SixteenLineAddressDecodedAvx2(line, sum, besidesAddress);
#endif
#if defined(WEXAL_HAS_SSSE3_KERNELS)
  if constexpr (decode && kernels == LoopKernels::ssse3) {
    return SixteenLineAddressDecodedSsse3(line, sum, besidesAddress);
  }
#endif
  if constexpr (decode) {
    return WEXAL_PICK_SSE2(SixteenLineAddressDecodedSse2(line, sum, besidesAddress),
                           SixteenLineAddressDecodedPortable(line, sum, besidesAddress));
  } else {
    const std::int32_t address = SixteenLineHead(line);
    if (address < 0 || !AllPrintable(line + 3, kSixteenLineText - 3)) return -1;
    return address;
  }
}
