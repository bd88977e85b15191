// The many-at-a-time checks of text runs against the one-at-a-time ones, on
// every length around the block size and every position of a bad byte.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "convert/records/HexRuns.h"
#include "convert/records/TextRuns.h"

namespace {

// Digits of every kind, so that every value and both cases are summed.
std::string Digits(size_t size) {
  static constexpr char kDigits[] = "0123456789abcdefABCDEF";
  std::string text;
  for (size_t i = 0; i < size; ++i) text += kDigits[(i * 7 + size) % 22];
  return text;
}

unsigned SumOneByOne(const std::string& digits) {
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) sum += static_cast<unsigned>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return sum % 256;
}

TEST(HexRuns, SumAndDecodeTakeEveryLengthAndRefuseAnyBadByte) {
  for (size_t size = 0; size <= 80; size += 2) {
    const std::string digits = Digits(size);
    std::uint8_t sum = 0;
    ASSERT_TRUE(SumIfHexDigits(digits.data(), digits.size(), sum)) << size;
    EXPECT_EQ(sum, SumOneByOne(digits)) << size;
    std::uint8_t bytes[64] = {};
    std::uint8_t decodedSum = 0;
    ASSERT_TRUE(DecodeIfHexDigits(digits.data(), digits.size(), bytes, decodedSum)) << size;
    EXPECT_EQ(decodedSum, sum) << size;
    for (size_t i = 0; i < size / 2; ++i) {
      EXPECT_EQ(bytes[i], std::stoi(digits.substr(2 * i, 2), nullptr, 16)) << size << ", byte " << i;
    }
    EXPECT_TRUE(AllHexDigits(digits.data(), digits.size())) << size;
    for (size_t bad = 0; bad < size; ++bad) {
      for (const char c : {'g', 'G', ':', ' ', '\0', '\x80', '/', '@', '`'}) {
        std::string text = digits;
        text[bad] = c;
        EXPECT_FALSE(SumIfHexDigits(text.data(), text.size(), sum)) << size << " at " << bad << ": " << int(c);
        std::uint8_t decoded[64];
        EXPECT_FALSE(DecodeIfHexDigits(text.data(), text.size(), decoded, sum)) << size << " at " << bad;
        EXPECT_FALSE(AllHexDigits(text.data(), text.size())) << size << " at " << bad;
        EXPECT_EQ(FirstNonHexDigit(text.data(), text.size()), bad);
      }
    }
  }
}

TEST(HexRuns, EveryByteThatIsNotAHexDigitIsRefusedAtEveryPositionOfABlock) {
  for (const size_t size : {size_t{2}, size_t{16}, size_t{18}, size_t{32}, size_t{42}}) {
    const std::string digits = Digits(size);
    for (size_t bad = 0; bad < size; ++bad) {
      for (int value = 0; value < 256; ++value) {
        std::string text = digits;
        text[bad] = static_cast<char>(value);
        const bool isDigit = std::isxdigit(value) != 0;
        std::uint8_t sum = 0;
        std::uint8_t decoded[32];
        EXPECT_EQ(SumIfHexDigits(text.data(), text.size(), sum), isDigit) << size << " at " << bad << ": " << value;
        EXPECT_EQ(DecodeIfHexDigits(text.data(), text.size(), decoded, sum), isDigit) << size << " at " << bad;
        if (isDigit) {
          EXPECT_EQ(decoded[bad / 2], std::stoi(text.substr(bad / 2 * 2, 2), nullptr, 16)) << value;
        }
      }
    }
  }
}

TEST(TextRuns, AllPrintableFindsAnyControlByteAtAnyPosition) {
  for (size_t size = 0; size <= 80; ++size) {
    const std::string text(size, '\xFF');
    EXPECT_TRUE(AllPrintable(text.data(), text.size())) << size;
    for (size_t at = 0; at < size; ++at) {
      for (const char c : {'\0', '\n', '\r', '\x1A', '\x1F'}) {
        std::string bad = text;
        bad[at] = c;
        EXPECT_FALSE(AllPrintable(bad.data(), bad.size())) << size << " at " << at;
      }
    }
  }
}

}  // namespace
