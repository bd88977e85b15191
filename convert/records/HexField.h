#pragma once
// The numbers in a record's count and address fields, read the way the C
// library's strtol reads them with base 16. Pure functions on a few bytes: no
// allocation, no failure.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/records/HexDigits.h"

// ParseHexField for a field that is not all hex digits.
[[gnu::cold]] std::int32_t ParseHexFieldInFull(std::string_view field);

// What each byte adds to the value of four hex digits in each place, the
// first digit's first: its value as a digit shifted to the place, or, for a
// byte that is not a hex digit, the sign bit (so that any one of them makes
// the whole negative).
inline constexpr std::array<std::array<std::int32_t, 256>, 4> kHexWordPlaces = [] {
  std::array<std::array<std::int32_t, 256>, 4> table{};
  for (size_t place = 0; place < 4; ++place) {
    for (size_t c = 0; c < 256; ++c) {
      const int digit = kHexDigitValue[c];
      table[place][c] = digit < 0 ? INT32_MIN : digit << (12 - 4 * place);
    }
  }
  return table;
}();

// The value of the four hex digits at four (0 to 0xFFFF), or a negative
// number when any of them is not a hex digit.
[[gnu::always_inline]] inline std::int32_t HexWordValue(const char* four) {
  const auto place = [four](size_t i) { return kHexWordPlaces[i][static_cast<unsigned char>(four[i])]; };
  const std::int32_t value = place(0) | place(1) | place(2) | place(3);
  if (value > 0xFFFF) __builtin_unreachable();  // what the caller may count on
  return value;
}

// The value of the two hex digits at two (0 to 0xFF), or a negative number
// when either is not a hex digit: HexWordValue's last two places, which
// need no shift and one test of the sign.
[[gnu::always_inline]] inline std::int32_t HexPairPlacesValue(const char* two) {
  const std::int32_t value = kHexWordPlaces[2][static_cast<unsigned char>(two[0])] |
                             kHexWordPlaces[3][static_cast<unsigned char>(two[1])];
  if (value > 0xFF) __builtin_unreachable();  // what the caller may count on
  return value;
}

// Parses field (at most 4 characters) as strtol parses it with base 16:
// leading white space, an optional sign, an optional 0x or 0X, then hex
// digits of either case up to the first other character; no digits give 0.
// A byte outside ASCII is never a digit.
[[gnu::always_inline]] inline std::int32_t ParseHexField(std::string_view field) {
  if (field.size() == 4) {  // the address field of a whole line
    if (const std::int32_t value = HexWordValue(field.data()); value >= 0) return value;
  } else if (field.size() == 2) {  // the count field of a whole line
    const int value = HexPairValue(field.data());
    if (value >= 0) return value;
  }
  return ParseHexFieldInFull(field);
}
