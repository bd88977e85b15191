#include "convert/HexDigits.h"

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
