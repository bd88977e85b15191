#include "convert/HexDigits.h"

#include <bit>

char* FormatHexAtLeast4(std::uint32_t value, char* out) {
  if (value <= 0xFFFF) return FormatHexWord(static_cast<std::uint16_t>(value), out);
  // Five to eight digits: as many as the value needs.
  const int digits = static_cast<int>((std::bit_width(value) + 3) / 4);
  for (int i = digits - 1; i >= 0; --i) *out++ = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
  return out;
}
