#include "convert/records/HexField.h"

namespace {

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
      IsHexDigit(field[i + 2])) {
    i += 2;
  }
  std::int32_t value = 0;
  for (int digit; i < field.size() && (digit = HexDigitValue(field[i])) >= 0; ++i) {
    value = value * 16 + digit;
  }
  return negative ? -value : value;
}
