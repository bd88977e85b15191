#pragma once
// The numbers and texts made from a record's fields. Pure functions on a few
// bytes: no allocation, no failure.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The value of each byte as a hex digit, or -1.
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

// ParseHexField for a field that is not all hex digits.
std::int32_t ParseHexFieldInFull(std::string_view field);

// Parses field (at most 4 characters) the way strtol parses with base 16:
// leading white space, an optional sign, an optional 0x or 0X, then hex
// digits of either case up to the first other character; no digits give 0.
// A byte outside ASCII is never a digit.
inline std::int32_t ParseHexField(std::string_view field) {
  if (field.size() == 4) {  // the address field of a whole line
    const int d0 = kHexDigitValue[static_cast<unsigned char>(field[0])];
    const int d1 = kHexDigitValue[static_cast<unsigned char>(field[1])];
    const int d2 = kHexDigitValue[static_cast<unsigned char>(field[2])];
    const int d3 = kHexDigitValue[static_cast<unsigned char>(field[3])];
    if ((d0 | d1 | d2 | d3) >= 0) return (d0 << 12) | (d1 << 8) | (d2 << 4) | d3;
    return ParseHexFieldInFull(field);
  }
  if (field.size() == 2) {  // the count field of a whole line
    const int d0 = kHexDigitValue[static_cast<unsigned char>(field[0])];
    const int d1 = kHexDigitValue[static_cast<unsigned char>(field[1])];
    if ((d0 | d1) >= 0) return (d0 << 4) | d1;
    return ParseHexFieldInFull(field);
  }
  std::int32_t value = 0;
  for (const char c : field) {  // digits only
    const int digit = kHexDigitValue[static_cast<unsigned char>(c)];
    if (digit < 0) return ParseHexFieldInFull(field);
    value = value * 16 + digit;
  }
  return value;
}

// Longest text FormatWordAddress writes.
inline constexpr size_t kMaxAddressFinal = 8;

// The two upper-case hex digits of each byte value.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> table{};
  for (size_t i = 0; i < 256; ++i) table[i] = {kDigits[i >> 4], kDigits[i & 0xF]};
  return table;
}();

// FormatWordAddress for a word address of more than four digits.
size_t FormatLongWordAddress(std::uint32_t wordAddress, char* out);

// Writes addressFinal for the parsed address: address / 2 (truncating towards
// zero) in upper-case hex of its 32-bit two's-complement value, at least four
// digits. Returns the number of characters written (4 to 8).
inline size_t FormatWordAddress(std::int32_t address, char* out) {
  const auto wordAddress = static_cast<std::uint32_t>(address / 2);
  if (wordAddress > 0xFFFF) return FormatLongWordAddress(wordAddress, out);
  std::memcpy(out, kHexPairs[wordAddress >> 8].data(), 2);
  std::memcpy(out + 2, kHexPairs[wordAddress & 0xFF].data(), 2);
  return 4;
}

// Writes word (0 to 4 characters) with its bytes swapped: its last two
// characters, then its first two (abcd -> cdab, abc -> bcab, ab -> abab,
// a -> aa). Returns the number of characters written (0 to 4).
size_t SwapWord(std::string_view word, char* out);
