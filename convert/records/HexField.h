#pragma once
// The numbers in a record's count and address fields, read the way the C
// library's strtol reads them with base 16. Pure functions on a few bytes: no
// allocation, no failure.

#include <cstdint>
#include <string_view>

#include "convert/records/HexDigits.h"

// ParseHexField for a field that is not all hex digits.
[[gnu::cold]] std::int32_t ParseHexFieldInFull(std::string_view field);

// The value of the four hex digits at four (0 to 0xFFFF), or -1 when any of
// them is not a hex digit.
[[gnu::always_inline]] inline std::int32_t HexWordValue(const char* four) {
  const int d0 = HexDigitValue(four[0]), d1 = HexDigitValue(four[1]);
  const int d2 = HexDigitValue(four[2]), d3 = HexDigitValue(four[3]);
  if ((d0 | d1 | d2 | d3) < 0) return -1;
  const int value = d0 << 12 | d1 << 8 | d2 << 4 | d3;
  if (value > 0xFFFF) __builtin_unreachable();  // what the caller may count on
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
