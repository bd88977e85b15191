#include "convert/HexBytes.h"

#include <algorithm>

#include "convert/HexField.h"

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

void FormatHexWord(std::uint16_t value, char* out) {
  FormatHexByte(static_cast<std::uint8_t>(value >> 8), out);
  FormatHexByte(static_cast<std::uint8_t>(value & 0xFF), out + 2);
}

size_t FormatWideWordAddress(std::uint32_t wordAddress, char* out) {
  if (wordAddress > 0xFFFF) return FormatLongWordAddress(wordAddress, out);
  FormatHexWord(static_cast<std::uint16_t>(wordAddress), out);
  return 4;
}
