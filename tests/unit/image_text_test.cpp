// The kernels that write lines of eight 16-bit words (vmem's lines), each
// against a line written out by hand and against the others on every byte
// value, for every kernel this processor runs; the one that takes the words'
// bytes least significant first against the others given them in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/formats/ImageText.h"

namespace {

constexpr LineKernel kKernels[] = {LineKernel::portable, LineKernel::sse2, LineKernel::ssse3};

const char* NameOf(LineKernel kernel) {
  switch (kernel) {
    case LineKernel::portable: return "portable";
    case LineKernel::sse2: return "sse2";
    case LineKernel::ssse3: return "ssse3";
  }
  return "?";
}

// The text kernel writes for lines lines of bytes (sixteen a line), with
// the slack byte it may write past the end in room to spare.
std::string Lines(LineKernel kernel, const std::vector<std::uint8_t>& bytes, size_t lines) {
  std::string out(lines * 42 + kSpacedWordsSlack + 16, '#');
  char* const end = FormatLinesOfEightWords16(kernel, bytes.data(), lines, out.data());
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

TEST(ImageText, EveryKernelWritesALineOfEightWordsAsTheyStand) {
  const std::vector<std::uint8_t> bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  for (const LineKernel kernel : kKernels) {
    if (!RunsLineKernel(kernel)) continue;
    EXPECT_EQ(Lines(kernel, bytes, 1), "\r\n0123 4567 89AB CDEF FEDC BA98 7654 3210") << NameOf(kernel);
  }
}

TEST(ImageText, EveryKernelWritesWhatThePortableOneWrites) {
  // Every byte value in every position of a line, over 1 to 65 lines.
  std::vector<std::uint8_t> bytes(65 * 16);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
  for (const size_t lines : {size_t{1}, size_t{2}, size_t{16}, size_t{64}, size_t{65}}) {
    const std::string expected = Lines(LineKernel::portable, bytes, lines);
    ASSERT_EQ(expected.size(), lines * 41) << lines;
    for (const LineKernel kernel : kKernels) {
      if (RunsLineKernel(kernel)) {
        EXPECT_EQ(Lines(kernel, bytes, lines), expected) << NameOf(kernel) << ", " << lines;
      }
    }
  }
}

// The kernel that takes each word's bytes least significant first writes
// what the others write for the same words in order, where it runs.
TEST(ImageText, TheLowByteFirstKernelWritesTheWordsInOrder) {
  std::vector<std::uint8_t> held(65 * 16);
  for (size_t i = 0; i < held.size(); ++i) held[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
  std::vector<std::uint8_t> inOrder(held.size());
  for (size_t i = 0; i < held.size(); i += 2) {
    inOrder[i] = held[i + 1];
    inOrder[i + 1] = held[i];
  }
  for (const size_t lines : {size_t{1}, size_t{2}, size_t{64}, size_t{65}}) {
    std::string out(lines * 42 + kSpacedWordsSlack + 16, '#');
    char* const end = FormatLinesOfEightWords16LowByteFirst(held.data(), lines, out.data());
    if (end == nullptr) {
      EXPECT_FALSE(RunsLineKernel(LineKernel::ssse3)) << "the SSSE3 kernel runs here";
      GTEST_SKIP() << "no low-byte-first kernel on this processor";
    }
    out.resize(static_cast<size_t>(end - out.data()));
    EXPECT_EQ(out, Lines(LineKernel::portable, inOrder, lines)) << lines;
  }
}

}  // namespace
