#include "convert/NumberText.h"

#include "convert/records/HexDigits.h"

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
