// The images read back by a peer tool: srec_cat reads vmem (words of up to
// 32 bits), MIF and raw binary, and must find in each, at every width and in
// both byte orders, the bytes it finds in the Intel HEX input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

// Two segments, an odd first byte, a gap of two bytes, a partial last word;
// word 0 at 0xFFF8. No two neighbouring words are equal, so the MIF holds
// no ranges, which srec_cat reads at byte addresses when words are wider
// than a byte.
constexpr const char* kOffset = "0xFFF8";
const std::string kInput = HexRecord(0xFFF9, {1, 2, 3, 4, 5, 6, 7}) + LinearBase(0x0001) +
                           HexRecord(0x0000, {8, 9, 10, 11}) + HexRecord(0x0006, {12, 13, 14}) + kEndOfFile;

// What srec_cat reads from a file of its format, after filters, as raw
// bytes from address 0 (holes as 00).
std::string SrecCatBytes(const TempDir& dir, const std::string& file, const std::string& format,
                         const std::string& filters) {
  const ShellRun run = Shell("cd " + Quoted(dir.Path().string()) + " && srec_cat " + file + " " + format + " " +
                             filters + " -o - -binary 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  return run.out;
}

TEST(ImageReadBack, SrecCatFindsTheInputsBytesInVmemMifAndBinary) {
  if (!HaveProgram("srec_cat")) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), kInput);
  const std::string expected = SrecCatBytes(dir, "fw.hex", "-intel", std::string("-offset -") + kOffset);
  ASSERT_EQ(expected.size(), 17u);

  // How srec_cat lays down the words it reads: srec_cat 1.64 puts a vmem
  // word's most significant byte first, a MIF word's least significant
  // (although its own MIF output is the other way round, so that its MIF
  // files do not survive a round trip), and reads a binary as bytes.
  enum class Reads { bigEndianWords, littleEndianWords, bytes };
  const struct {
    const char* format;
    const char* srecCatFormat;
    unsigned widestWord;  // bits
    Reads reads;
  } formats[] = {{"vmem", "-vmem", 32, Reads::bigEndianWords},
                 {"mif", "-mif", 64, Reads::littleEndianWords},
                 {"bin", "-binary", 64, Reads::bytes}};
  for (const auto& f : formats) {
    for (const unsigned width : {8u, 16u, 32u, 64u}) {
      if (width > f.widestWord) continue;
      for (const bool bigEndian : {false, true}) {
        const std::string what = std::string(f.format) + ", " + std::to_string(width) + " bits" +
                                 (bigEndian ? ", big-endian" : "");
        std::vector<std::string> args{"--format", f.format, "--width", std::to_string(width), "--offset", kOffset,
                                      "-o", "out", "fw.hex"};
        if (bigEndian) args.push_back("--big-endian");
        ASSERT_EQ(RunCli(dir, args).status, 0) << what;
        const bool swapBack = width > 8 && ((f.reads == Reads::bigEndianWords && !bigEndian) ||
                                            (f.reads == Reads::littleEndianWords && bigEndian));
        const std::string read = SrecCatBytes(dir, "out", f.srecCatFormat,
                                              swapBack ? "-byte-swap " + std::to_string(width / 8) : "");
        ASSERT_GE(read.size(), expected.size()) << what;
        EXPECT_EQ(read.substr(0, expected.size()), expected) << what;
        EXPECT_EQ(read.substr(expected.size()), std::string(read.size() - expected.size(), '\0'))
            << what << ": after the data, the fill of the last word";
      }
    }
  }
}

}  // namespace
