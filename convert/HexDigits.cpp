#include "convert/HexDigits.h"

#include <algorithm>
#include <bit>

int HexDigitsOf(std::uint64_t value) { return std::max(1, static_cast<int>((std::bit_width(value) + 3) / 4)); }

char* FormatHexAtLeast(std::uint64_t value, int digits, char* out) {
  for (int i = std::max(digits, HexDigitsOf(value)) - 1; i >= 0; --i) {
    *out++ = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
  }
  return out;
}

char* FormatHexOver4(std::uint32_t value, char* out) {
  // The high half without leading zeros (one to four digits), then the low
  // half's four.
  const auto high = static_cast<std::uint16_t>(value >> 16);
  const auto highByte = static_cast<std::uint8_t>(high >> 8);
  const auto lowByte = static_cast<std::uint8_t>(high & 0xFF);
  if (highByte != 0) {
    if (highByte > 0xF) {
      out = FormatHexByte(highByte, out);
    } else {
      *out++ = kUpperHexPairs[highByte][1];
    }
    out = FormatHexByte(lowByte, out);
  } else if (lowByte > 0xF) {
    out = FormatHexByte(lowByte, out);
  } else {
    *out++ = kUpperHexPairs[lowByte][1];
  }
  return FormatHexWord(static_cast<std::uint16_t>(value & 0xFFFF), out);
}
