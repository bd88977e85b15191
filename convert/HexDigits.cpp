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

char* FormatHexAtLeast4(std::uint32_t value, char* out) {
  if (value <= 0xFFFF) return FormatHexWord(static_cast<std::uint16_t>(value), out);
  return FormatHexAtLeast(value, 4, out);  // five to eight digits
}
