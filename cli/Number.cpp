/*
 * Turns the digits of an argument into a 64-bit value, refusing empty text, stray characters and
 * overflow.
 */
#include "cli/Number.h"

#include "convert/records/HexDigits.h"

std::optional<std::uint64_t> ParseNumber(std::u16string_view text) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    const int value16 = c < 0x80 ? HexDigitValue(static_cast<char>(c)) : -1;
    if (value16 < 0 || static_cast<unsigned>(value16) >= base) return std::nullopt;
    const auto digit = static_cast<unsigned>(value16);
    // Tested before multiplying, so value cannot wrap: 1844674407370955161 still takes a decimal
    // digit up to 5, not 6.
    if (value > (UINT64_MAX - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}
