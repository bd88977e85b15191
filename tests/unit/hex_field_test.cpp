/*
 * Checks the hexadecimal field parser, the address text made from its result, and the swapping of
 * a four-character word, each against a table of literal cases. AddressFinal chains ParseHexField,
 * WordAddressOf and FormatHexAtLeast4, so when only the address of a case fails, the parsing is
 * not to blame. The helpers build their strings from a local buffer and the value returned by the
 * call that fills it, so no terminator is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/records/AddressTracker.h"
#include "convert/records/HexField.h"
#include "convert/words/WordSwap.h"

namespace {

// addressFinal: the parsed field halved, as at least four upper-case digits.
std::string AddressFinal(const std::string& field) {
  char out[kMaxHex32];
  return {out, FormatHexAtLeast4(WordAddressOf(ParseHexField(field)), out)};
}

std::string Swapped(const std::string& word) {
  char out[4];
  return {out, SwapWord(word, out)};
}

TEST(WordAddress, FromAddressFields) {
  // The halving rounds toward zero: -1 gives 0000, where a shift would give FFFFFFFF, and -4095
  // gives -2047, printed in 32 bits as FFFFF801.
  const struct {
    const char* field;
    int parsed;
    const char* addressFinal;
  } cases[] = {
      {"0011", 17, "0008"},   {"FFFF", 65535, "7FFF"},  {"00a0", 160, "0050"},
      {"0x1F", 31, "000F"},   {"-001", -1, "0000"},     {"-FFF", -4095, "FFFFF801"},
      {"zz00", 0, "0000"},    {"", 0, "0000"},          {"0001", 1, "0000"},
      {" 1F", 31, "000F"},    {"\r\t+a", 10, "0005"},   {"0x", 0, "0000"},
      {"0xg1", 0, "0000"},    {"-0x2", -2, "FFFFFFFF"}, {"1 2", 1, "0000"},
      {"\xC3\xA9" "12", 0, "0000"},  // bytes outside ASCII are never digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseHexField(c.field), c.parsed) << '"' << c.field << '"';
    EXPECT_EQ(AddressFinal(c.field), c.addressFinal) << '"' << c.field << '"';
  }
}

TEST(WordAddress, AtLeastFourDigitsAndNoMoreThanTheValueNeeds) {
  const struct {
    std::uint32_t value;
    const char* text;
  } cases[] = {{0, "0000"},         {0xA, "000A"},          {0xFFFF, "FFFF"},         {0x10000, "10000"},
               {0xABCDE, "ABCDE"},  {0xFFFFF, "FFFFF"},     {0x100000, "100000"},     {0xF00000, "F00000"},
               {0xFFFFFF, "FFFFFF"}, {0x1000000, "1000000"}, {0x1234567, "1234567"},   {0x10000000, "10000000"},
               {0xFFFFFFFF, "FFFFFFFF"}};
  for (const auto& c : cases) {
    char out[kMaxHex32];
    EXPECT_EQ(std::string(out, FormatHexAtLeast4(c.value, out)), c.text);
  }
}

TEST(SwapWord, ShortWordsRepeatWhatIsThere) {
  // The last two characters come first, then the first two, each as far as the word reaches: "abc"
  // gives "bc", then "ab".
  const struct {
    const char* taken;
    const char* emitted;
  } cases[] = {{"abcd", "cdab"}, {"0102", "0201"}, {"abc", "bcab"}, {"ab", "abab"}, {"a", "aa"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Swapped(c.taken), c.emitted) << c.taken;
}

}  // namespace
