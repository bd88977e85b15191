// The many-at-a-time checks of text runs against the one-at-a-time ones, on
// every length around the block size and every position of a bad byte.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "convert/records/HexRuns.h"
#include "convert/records/TextRuns.h"

namespace {

// Digits of every kind, so that every value and both cases are summed.
std::string Digits(size_t size) {
  static constexpr char kDigits[] = "0123456789abcdefABCDEF";
  std::string text;
  // 7 and 22 have no common factor, so any 22 digits in a row hold each character of kDigits once.
  // The size shifts the start, so that runs of different lengths differ in their first digits too:
  // size 2 gives "29".
  for (size_t i = 0; i < size; ++i) text += kDigits[(i * 7 + size) % 22];
  return text;
}

unsigned SumOneByOne(const std::string& digits) {
  unsigned sum = 0;
  // The sum is kept wide and cut to a byte at the end, which gives the same as a byte that wraps
  // at each addition.
  for (size_t i = 0; i + 1 < digits.size(); i += 2) sum += static_cast<unsigned>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return sum % 256;
}

TEST(HexRuns, SumAndDecodeTakeEveryLengthAndRefuseAnyBadByte) {
  // Only even sizes, as a byte takes two digits; the longest, 80, decodes to 40 bytes, within the
  // 64 of the buffers.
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
      // The neighbours of the three digit ranges, where a comparison off by one would show: '/'
      // and ':' around 0-9, '@' and 'G' around A-F, '`' and 'g' around a-f. '\x80' is negative
      // where char is signed, and '\0' must not end the run early.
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
        // isxdigit takes the int from 0 to 255; the char made from it may be negative, which
        // isxdigit does not accept.
        const bool isDigit = std::isxdigit(value) != 0;
        std::uint8_t sum = 0;
        std::uint8_t decoded[32];
        EXPECT_EQ(SumIfHexDigits(text.data(), text.size(), sum), isDigit) << size << " at " << bad << ": " << value;
        EXPECT_EQ(DecodeIfHexDigits(text.data(), text.size(), decoded, sum), isDigit) << size << " at " << bad;
        if (isDigit) {
          // The replaced digit may be either half of its byte, so the index is rounded down to the
          // pair's start: bad = 5 is checked in byte 2, from digits 4 and 5.
          EXPECT_EQ(decoded[bad / 2], std::stoi(text.substr(bad / 2 * 2, 2), nullptr, 16)) << value;
        }
      }
    }
  }
}

TEST(TextRuns, AllPrintableFindsAnyControlByteAtAnyPosition) {
  for (size_t size = 0; size <= 80; ++size) {
    // Filled with 0xFF because bytes from 0x80 up count as printable here; a kernel that compared
    // them as signed chars would take them for values below the space.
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

// DecodeFixedRecord (both kernels where there are two) against
// DecodeIfHexDigits, for the headers of 3, 4 and 5 bytes: every byte value
// at every position of the record's digits, and whatever follows them
// within the kernel's reach.
template <size_t kHeaderBytes>
void CheckFixedRecord() {
  constexpr size_t kDigits = FixedRecordDigits<kHeaderBytes>;
  using Kernel = bool (*)(const char*, std::uint8_t*, FixedRecordFields&);
  std::vector<Kernel> kernels{DecodeFixedRecord<kHeaderBytes>, DecodeFixedRecordPortable<kHeaderBytes>};
#if defined(WEXAL_HAS_SSE2_KERNELS)
  if (WEXAL_PICK_SSE2(true, false)) kernels.push_back(DecodeFixedRecordSse2<kHeaderBytes>);
#endif
  const std::string digits = Digits(kDigits);
  for (size_t bad = 0; bad <= kDigits; ++bad) {
    for (int value = 0; value < 256; ++value) {
      // The record's digits, one of them (or, at bad == kDigits, the first
      // character after them) replaced; then characters that are no digits.
      std::string text = digits + std::string(kFixedRecordReach - kDigits, '\r');
      text[bad] = static_cast<char>(value);
      std::uint8_t expected[kDigits / 2];
      std::uint8_t expectedSum = 0;
      // Only kDigits characters are given to the reference, so at bad == kDigits it accepts all
      // 256 values, and a kernel that lets the character after the record affect its answer fails.
      const bool isRecord = DecodeIfHexDigits(text.data(), kDigits, expected, expectedSum);
      for (const Kernel kernel : kernels) {
        std::uint8_t data[kFixedRecordData] = {};
        FixedRecordFields fields{};
        ASSERT_EQ(kernel(text.data(), data, fields), isRecord) << kHeaderBytes << ": " << bad << ", " << value;
        // What a kernel leaves in data and fields after a refusal is not compared, so callers
        // cannot rely on it from this test.
        if (!isRecord) continue;
        EXPECT_EQ(fields.sum, expectedSum);
        // The first record byte is in the lowest bits of head: byte 1 is bits 8 to 15. The eight
        // bytes run past the header, so with a header of 3 the last five of them are also data[0]
        // to data[4].
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(fields.head >> (8 * i) & 0xFF, expected[i]) << i;
        for (size_t i = 0; i < kFixedRecordData; ++i) EXPECT_EQ(data[i], expected[kHeaderBytes + i]) << i;
      }
    }
  }
}

TEST(HexRuns, AFixedRecordIsDecodedAsAnyRunIsAndRefusedForAnyBadByte) {
  CheckFixedRecord<3>();
  CheckFixedRecord<4>();
  CheckFixedRecord<5>();
}

}  // namespace
