#include "convert/HexDigits.h"

#include <bit>

char* FormatHexOver4(std::uint32_t value, char* out) {
  // Five to eight digits: as many as the value needs.
  const int digits = static_cast<int>((std::bit_width(value) + 3) / 4);
  for (int i = digits - 1; i >= 0; --i) *out++ = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
  return out;
}
