#include "convert/HexBytes.h"

#include <algorithm>

namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";

}  // namespace

size_t FirstNonHexDigit(std::string_view text) {
  const auto it = std::find_if(text.begin(), text.end(), [](char c) { return HexDigitValue(c) < 0; });
  return static_cast<size_t>(it - text.begin());
}

std::uint8_t HexByte(const char* two) {
  return static_cast<std::uint8_t>(HexDigitValue(two[0]) * 16 + HexDigitValue(two[1]));
}

std::uint8_t ByteSum(std::string_view text) {
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < text.size(); i += 2) sum += HexByte(text.data() + i);
  return static_cast<std::uint8_t>(sum);
}

void FormatHexByte(std::uint8_t byte, char* out) {
  out[0] = kUpperDigits[byte >> 4];
  out[1] = kUpperDigits[byte & 0xF];
}

size_t FormatHex(std::uint32_t value, size_t minDigits, char* out) {
  char reversed[kMaxHexDigits];
  size_t n = 0;
  do {
    reversed[n++] = kUpperDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n < minDigits && n < kMaxHexDigits) reversed[n++] = '0';
  std::reverse_copy(reversed, reversed + n, out);
  return n;
}
