#pragma once
// Runs of hex digits, checked, summed, decoded and written many at a time:
// the per-record work of the record reader, the checksums and the images.
// Pure functions: no allocation, no failure.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/records/HexDigits.h"
#include "framework/Cpu.h"

// The position of the first character of [text, text + size) that is not a
// hex digit, or size when they all are. One at a time: for the lines that
// are not well formed, and the few records that are not decoded.
inline size_t FirstNonHexDigit(const char* text, size_t size) {
  size_t i = 0;
  while (i < size && IsHexDigit(text[i])) ++i;
  return i;
}

// True when all size characters at text are hex digits. One at a time too:
// the records that are checked often are decoded (DecodeIfHexDigits).
inline bool AllHexDigits(const char* text, size_t size) { return FirstNonHexDigit(text, size) == size; }

// When all size characters at digits (size even) are hex digits: true, sum
// is the sum, modulo 256, of the bytes they write, and out (unless nullptr)
// holds those size / 2 bytes. False otherwise.
inline bool DecodeOrSumIfHexDigitsPortable(const char* digits, size_t size, std::uint8_t* out,
                                           std::uint8_t& sum) {
  unsigned total = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const int byte = HexPairValue(digits + i);
    if (byte < 0) return false;
    if (out != nullptr) out[i / 2] = static_cast<std::uint8_t>(byte);
    total += static_cast<unsigned>(byte);
  }
  sum = static_cast<std::uint8_t>(total);
  return true;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

WEXAL_TARGET_SSE2 inline __m128i Load16Sse2(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The values of sixteen hex digits, one a byte; the characters' being hex
// digits checked into bad, whose bytes keep their top bit clear while they
// all are. A character's value as a digit is d = c - '0', as a letter
// l + 10 with l = (c | 0x20) - 'a' (both wrapping): it is a digit when d is
// at most 9, a letter when l is at most 5; added to 0x76 and to 0x7A with
// saturation, each has its top bit set just when it is over, so the smaller
// of the two has it just when the character is neither. The value of either
// is the smaller of d and l + 10 (a digit's l + 10, and a letter's d, is
// over 15).
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline __m128i HexDigitValuesSse2(__m128i block, __m128i& bad) {
  const __m128i digit = _mm_sub_epi8(block, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i overDigit = _mm_adds_epu8(digit, _mm_set1_epi8(0x76));
  const __m128i overLetter = _mm_adds_epu8(letter, _mm_set1_epi8(0x7A));
  bad = _mm_or_si128(bad, _mm_min_epu8(overDigit, overLetter));
  return _mm_min_epu8(digit, _mm_add_epi8(letter, _mm_set1_epi8(10)));
}

// True when bad (HexDigitValuesSse2) says every character was a hex digit.
WEXAL_TARGET_SSE2 inline bool NoneBadSse2(__m128i bad) { return _mm_movemask_epi8(bad) == 0; }

// The bytes that the eight digit pairs of sixteen characters write, one in
// each 16-bit lane (the first digit of a pair at an even position), from
// their values (HexDigitValuesSse2).
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline __m128i HexPairBytesSse2(__m128i block, __m128i& bad) {
  const __m128i values = HexDigitValuesSse2(block, bad);
  const __m128i first = _mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4);
  return _mm_add_epi16(first, _mm_srli_epi16(values, 8));
}

// Loaded at n (even): 16 - n zero bytes, then n bytes of ones: the pairs of
// the last block of a run that the block before it has not counted.
alignas(16) inline constexpr std::uint8_t kFreshPairsSse2[32] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

WEXAL_TARGET_SSE2 inline __m128i FreshPairsSse2(size_t fresh) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFreshPairsSse2 + fresh));
}

// The eight 16-bit lanes added up, modulo 256: their low bytes added up.
WEXAL_TARGET_SSE2 inline std::uint8_t SumOfLanesSse2(__m128i lanes) {
  const __m128i halves = _mm_sad_epu8(_mm_and_si128(lanes, _mm_set1_epi16(0x00FF)), _mm_setzero_si128());
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
}

// The eight bytes of sixteen digits written at out, and added into lanes
// (16-bit lanes), only those that fresh (kFreshPairsSse2) lets through when
// masked; the characters' being hex digits checked into bad.
template <bool masked>
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline void DecodeBlockSse2(const char* block, std::uint8_t* out, __m128i fresh,
                                                               __m128i& lanes, __m128i& bad) {
  const __m128i bytes = HexPairBytesSse2(Load16Sse2(block), bad);
  lanes = _mm_add_epi16(lanes, masked ? _mm_and_si128(bytes, fresh) : bytes);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
}

// DecodeOrSumIfHexDigitsPortable sixteen digits at a time, into out (not
// nullptr). The last block ends where the run ends, overlapping the one
// before it: its bytes are written again (the same values), its pairs
// already counted masked off; a run of up to three blocks (a record of up to
// 19 bytes) is taken without a loop. The lanes cannot overflow: a line
// holds at most a few dozen blocks of a record.
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline bool DecodeIfHexDigitsSse2(const char* digits, size_t size, std::uint8_t* out,
                                                                     std::uint8_t& sum) {
  if (size < 16) return DecodeOrSumIfHexDigitsPortable(digits, size, out, sum);
  const __m128i none = _mm_setzero_si128();
  __m128i bad = none;
  __m128i lanes = none;
  size_t counted = 16;  // the characters before the last block's fresh ones
  DecodeBlockSse2<false>(digits, out, none, lanes, bad);
  if (size > 32) {
    DecodeBlockSse2<false>(digits + 16, out + 8, none, lanes, bad);
    counted = 32;
    for (; counted + 16 < size; counted += 16) {
      DecodeBlockSse2<false>(digits + counted, out + counted / 2, none, lanes, bad);
    }
  }
  DecodeBlockSse2<true>(digits + size - 16, out + (size - 16) / 2, FreshPairsSse2(size - counted), lanes, bad);
  sum = SumOfLanesSse2(lanes);
  return NoneBadSse2(bad);
}

// The sum, modulo 256, of the bytes that the digit pairs of totals write,
// from the digits' values added up byte by byte (AddDigitValuesSse2): in
// each 16-bit lane the first digits' total in the low byte, the second's in
// the high byte. Times 0x1001, a lane holds 16 x the first plus the second
// in its high byte (the low byte, the first's total, carries nothing into
// it), which the lanes' sum then adds up.
WEXAL_TARGET_SSE2 inline std::uint8_t SumOfDigitPairsSse2(__m128i totals) {
  const __m128i pairs = _mm_srli_epi16(_mm_mullo_epi16(totals, _mm_set1_epi16(0x1001)), 8);
  const __m128i halves = _mm_sad_epu8(pairs, _mm_setzero_si128());
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
}

// The digits' values of sixteen characters added into totals byte by byte
// (wrapping at 256), only those of the pairs that fresh (kFreshPairsSse2)
// lets through when masked; their being hex digits checked into bad.
template <bool masked>
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline void AddDigitValuesSse2(const char* block, __m128i fresh, __m128i& totals,
                                                                  __m128i& bad) {
  const __m128i values = HexDigitValuesSse2(Load16Sse2(block), bad);
  totals = _mm_add_epi8(totals, masked ? _mm_and_si128(values, fresh) : values);
}

// DecodeOrSumIfHexDigitsPortable without out, sixteen digits at a time: the
// digits' values are added up byte by byte, those of the first digits of the
// pairs (even positions) apart from those of the second, and the sum is 16
// times the first plus the second. A byte's running total wraps at 256,
// which changes neither modulo 256. The last block ends where the run ends,
// overlapping the one before it, its pairs already counted masked off; a run
// of up to three blocks (a record of up to 19 bytes) is taken without a loop.
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline bool SumIfHexDigitsSse2(const char* digits, size_t size,
                                                                  std::uint8_t& sum) {
  if (size < 16) return DecodeOrSumIfHexDigitsPortable(digits, size, nullptr, sum);
  const __m128i none = _mm_setzero_si128();
  __m128i bad = none;
  __m128i totals = none;
  size_t counted = 16;  // the characters before the last block's fresh ones
  AddDigitValuesSse2<false>(digits, none, totals, bad);
  if (size > 32) {
    AddDigitValuesSse2<false>(digits + 16, none, totals, bad);
    counted = 32;
    for (; counted + 16 < size; counted += 16) AddDigitValuesSse2<false>(digits + counted, none, totals, bad);
  }
  AddDigitValuesSse2<true>(digits + size - 16, FreshPairsSse2(size - counted), totals, bad);
  sum = SumOfDigitPairsSse2(totals);
  return NoneBadSse2(bad);
}

// The upper-case hex digits of sixteen values from 0 to 15.
WEXAL_TARGET_SSE2 inline __m128i HexDigitsOfNibblesSse2(__m128i nibbles) {
  const __m128i letter = _mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9));
  return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), _mm_and_si128(letter, _mm_set1_epi8('A' - '0' - 10)));
}

// The 32 upper-case hex digits of sixteen bytes: those of the first eight
// in first, of the last eight in last.
WEXAL_TARGET_SSE2 inline void HexDigitsOfBytesSse2(__m128i bytes, __m128i& first, __m128i& last) {
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibble);
  const __m128i low = _mm_and_si128(bytes, lowNibble);
  first = HexDigitsOfNibblesSse2(_mm_unpacklo_epi8(high, low));
  last = HexDigitsOfNibblesSse2(_mm_unpackhi_epi8(high, low));
}

#endif

// --- Records of 16 data bytes, in one step ------------------------------
// The commonest record of Intel HEX and S-record files: a header of
// kHeaderBytes bytes (the count and the address, and for Intel HEX the type),
// 16 data bytes and a checksum, FixedRecordDigits<kHeaderBytes> hex digits.

inline constexpr size_t kFixedRecordData = 16;
template <size_t kHeaderBytes>
inline constexpr size_t FixedRecordDigits = 2 * (kHeaderBytes + kFixedRecordData + 1);
// The characters DecodeFixedRecord reads from its digits on, whatever the
// header: three blocks of sixteen (those past the record's digits are read,
// not looked at).
inline constexpr size_t kFixedRecordReach = 48;

// What DecodeFixedRecord finds besides the data bytes.
struct FixedRecordFields {
  std::uint64_t head;  // the first eight bytes of the record (the header, then data), the first in the lowest
  std::uint8_t sum;    // of all its bytes, the checksum too, modulo 256
};

template <size_t kHeaderBytes>
inline bool DecodeFixedRecordPortable(const char* digits, std::uint8_t* data, FixedRecordFields& fields) {
  constexpr size_t kDigits = FixedRecordDigits<kHeaderBytes>;
  std::uint8_t bytes[kDigits / 2];
  if (!DecodeOrSumIfHexDigitsPortable(digits, kDigits, bytes, fields.sum)) return false;
  fields.head = 0;
  for (size_t i = 0; i < 8; ++i) fields.head |= std::uint64_t{bytes[i]} << (8 * i);
  std::memcpy(data, bytes + kHeaderBytes, kFixedRecordData);
  return true;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// DecodeFixedRecordPortable in three blocks of sixteen digits, without a
// loop: the first two hold the first 16 bytes (header and the start of the
// data), the third the rest of the data and the checksum, its other
// characters masked off.
template <size_t kHeaderBytes>
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline bool DecodeFixedRecordSse2(const char* digits, std::uint8_t* data,
                                                                     FixedRecordFields& fields) {
  constexpr int kLastDigits = static_cast<int>(FixedRecordDigits<kHeaderBytes>) - 32;  // in the third block
  static_assert(kHeaderBytes >= 3 && kHeaderBytes <= 5 && kLastDigits > 0 && kLastDigits <= 16);
  const __m128i positions = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i inRecord = _mm_cmplt_epi8(positions, _mm_set1_epi8(static_cast<char>(kLastDigits)));
  __m128i bad = _mm_setzero_si128();
  const __m128i first = HexPairBytesSse2(Load16Sse2(digits), bad);
  const __m128i second = HexPairBytesSse2(Load16Sse2(digits + 16), bad);
  __m128i lastBad = _mm_setzero_si128();
  const __m128i last = _mm_and_si128(HexPairBytesSse2(Load16Sse2(digits + 32), lastBad), inRecord);
  bad = _mm_or_si128(bad, _mm_and_si128(lastBad, inRecord));
  fields.sum = SumOfLanesSse2(_mm_add_epi16(_mm_add_epi16(first, second), last));
  const __m128i low = _mm_packus_epi16(first, second);  // bytes 0 to 15 of the record
  const __m128i high = _mm_packus_epi16(last, last);    // bytes 16 on
#if defined(__x86_64__)
  fields.head = static_cast<std::uint64_t>(_mm_cvtsi128_si64(low));
#else
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&fields.head), low);  // x86 is little-endian
#endif
  _mm_storeu_si128(reinterpret_cast<__m128i*>(data),
                   _mm_or_si128(_mm_srli_si128(low, kHeaderBytes), _mm_slli_si128(high, 16 - kHeaderBytes)));
  return NoneBadSse2(bad);
}

#endif

// When all FixedRecordDigits<kHeaderBytes> characters at digits are hex
// digits: true, fields set and the 16 data bytes at data. False otherwise.
// Reads kFixedRecordReach characters from digits on.
template <size_t kHeaderBytes>
[[gnu::always_inline]] inline bool DecodeFixedRecord(const char* digits, std::uint8_t* data,
                                                     FixedRecordFields& fields) {
  return WEXAL_PICK_SSE2(DecodeFixedRecordSse2<kHeaderBytes>(digits, data, fields),
                         DecodeFixedRecordPortable<kHeaderBytes>(digits, data, fields));
}

// When all size characters at digits (size even) are hex digits: true, and
// sum is the sum, modulo 256, of the bytes they write. False otherwise.
[[gnu::always_inline]] inline bool SumIfHexDigits(const char* digits, size_t size, std::uint8_t& sum) {
  return WEXAL_PICK_SSE2(SumIfHexDigitsSse2(digits, size, sum),
                         DecodeOrSumIfHexDigitsPortable(digits, size, nullptr, sum));
}

// SumIfHexDigits, and the size / 2 bytes the digits write in out.
[[gnu::always_inline]] inline bool DecodeIfHexDigits(const char* digits, size_t size, std::uint8_t* out, std::uint8_t& sum) {
  return WEXAL_PICK_SSE2(DecodeIfHexDigitsSse2(digits, size, out, sum),
                         DecodeOrSumIfHexDigitsPortable(digits, size, out, sum));
}
