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
    if (value > (UINT64_MAX - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

CString DecimalText(std::uint64_t n) {
  CString text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n != 0);
  return text;
}

CString HexText(std::uint64_t value, int digits) {
  char text[kMaxHex64];
  char* const end = FormatHexAtLeast(value, digits, text);
  CString hex(u"0x");
  for (const char* digit = text; digit != end; ++digit) hex += static_cast<char16_t>(*digit);
  return hex;
}
