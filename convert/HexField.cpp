#include "convert/HexField.h"

#include <algorithm>
#include <cstring>

namespace {

int HexDigitValue(char c) { return kHexDigitValue[static_cast<unsigned char>(c)]; }

// The "C" locale's white space: space, \t, \n, \v, \f, \r.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::int32_t ParseHexFieldInFull(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && IsSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  // "0x" is a prefix only when a digit follows it; otherwise the 0 is the number.
  if (i + 2 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') &&
      HexDigitValue(field[i + 2]) >= 0) {
    i += 2;
  }
  std::int32_t value = 0;
  for (int digit; i < field.size() && (digit = HexDigitValue(field[i])) >= 0; ++i) {
    value = value * 16 + digit;
  }
  return negative ? -value : value;
}

size_t FormatLongWordAddress(std::uint32_t wordAddress, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char reversed[kMaxAddressFinal];
  size_t n = 0;
  do {
    reversed[n++] = kDigits[wordAddress & 0xF];
    wordAddress >>= 4;
  } while (wordAddress != 0);
  std::reverse_copy(reversed, reversed + n, out);
  return n;
}

size_t SwapWord(std::string_view word, char* out) {
  const size_t last = std::min<size_t>(word.size(), 2);
  const size_t first = std::min<size_t>(word.size(), 2);
  std::memcpy(out, word.data() + word.size() - last, last);
  std::memcpy(out + last, word.data(), first);
  return last + first;
}
