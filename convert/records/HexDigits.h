#pragma once
// Hexadecimal digits: what each byte is worth as a digit, and the upper-case
// digits the converter writes. Pure functions on a few bytes: no allocation,
// no failure.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The value of each byte as a hex digit of either case, or -1.
inline constexpr std::array<std::int8_t, 256> kHexDigitValue = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table[static_cast<size_t>('0' + i)] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table[static_cast<size_t>('a' + i)] = static_cast<std::int8_t>(10 + i);
    table[static_cast<size_t>('A' + i)] = static_cast<std::int8_t>(10 + i);
  }
  return table;
}();

// The value of c as a hex digit of either case, or -1.
inline int HexDigitValue(char c) { return kHexDigitValue[static_cast<unsigned char>(c)]; }

inline bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

// The byte written by the two characters at two, or -1 when either is not a
// hex digit.
inline int HexPairValue(const char* two) {
  const int high = HexDigitValue(two[0]);
  const int low = HexDigitValue(two[1]);
  return (high | low) < 0 ? -1 : high << 4 | low;
}

// The byte written by two hex digits (both must be digits).
[[gnu::always_inline]] inline std::uint8_t HexByte(const char* two) {
  return static_cast<std::uint8_t>(HexDigitValue(two[0]) << 4 | HexDigitValue(two[1]));
}

// The two upper-case hex digits of each byte value.
inline constexpr std::array<std::array<char, 2>, 256> kUpperHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> table{};
  for (size_t i = 0; i < 256; ++i) table[i] = {kDigits[i >> 4], kDigits[i & 0xF]};
  return table;
}();

// Writes byte as two upper-case hex digits; returns the end.
inline char* FormatHexByte(std::uint8_t byte, char* out) {
  std::memcpy(out, kUpperHexPairs[byte].data(), 2);
  return out + 2;
}

// Writes value as four upper-case hex digits; returns the end.
[[gnu::always_inline]] inline char* FormatHexWord(std::uint16_t value, char* out) {
  out = FormatHexByte(static_cast<std::uint8_t>(value >> 8), out);
  return FormatHexByte(static_cast<std::uint8_t>(value & 0xFF), out);
}

// The hex digits value needs: 1 for 0, up to 16.
inline int HexDigitsOf(std::uint64_t value) {
  return std::max(1, static_cast<int>((std::bit_width(value) + 3) / 4));
}

// Writes value in upper-case hex, at least digits digits (leading zeros; at
// most 16), more when the value needs them; returns the end.
inline char* FormatHexAtLeast(std::uint64_t value, int digits, char* out) {
  int left = std::max(digits, HexDigitsOf(value));
  // An odd digit first, then pairs from the table.
  if (left % 2 == 1) *out++ = kUpperHexPairs[(value >> (4 * --left)) & 0xF][1];
  while (left > 0) {
    left -= 2;
    out = FormatHexByte(static_cast<std::uint8_t>(value >> (4 * left)), out);
  }
  return out;
}

// Writes value in upper-case hex, at least four digits and at most eight;
// returns the end.
[[gnu::always_inline]] inline char* FormatHexAtLeast4(std::uint32_t value, char* out) {
  if (value <= 0xFFFF) return FormatHexWord(static_cast<std::uint16_t>(value), out);
  if (value <= 0xFFFFFF) {
    // Five or six digits (the word addresses of 128 KiB to 32 MiB): the
    // third byte's one or two, then the low four.
    const std::uint32_t high = value >> 16;
    if (high > 0xF) {
      out = FormatHexByte(static_cast<std::uint8_t>(high), out);
    } else {
      *out++ = kUpperHexPairs[high][1];
    }
    return FormatHexWord(static_cast<std::uint16_t>(value & 0xFFFF), out);
  }
  // Five to eight digits: the low four, then pairs back to the front, then
  // an odd first digit.
  char* const end = out + HexDigitsOf(value);
  char* p = end - 4;
  FormatHexWord(static_cast<std::uint16_t>(value & 0xFFFF), p);
  std::uint32_t rest = value >> 16;
  for (; p - out >= 2; rest >>= 8) {
    p -= 2;
    FormatHexByte(static_cast<std::uint8_t>(rest & 0xFF), p);
  }
  if (p != out) *out = kUpperHexPairs[rest & 0xF][1];
  return end;
}

// The longest text FormatHexAtLeast4 writes.
inline constexpr size_t kMaxHex32 = 8;

// The longest text FormatHexAtLeast writes for a digits of at most 16.
inline constexpr size_t kMaxHex64 = 16;
