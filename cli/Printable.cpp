/*
 * Copies a name with its control characters spelled out, a newline becoming \x0A.
 */
#include "cli/Console.h"

CString Printable(std::u16string_view name) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  CString text;
  text.reserve(name.size());
  for (const char16_t c : name) {
    // Both ranges end below 0x100, so two hex digits are enough.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      text += u"\\x";
      text += kDigits[c >> 4];
      text += kDigits[c & 0xF];
    } else {
      text += c;
    }
  }
  return text;
}
