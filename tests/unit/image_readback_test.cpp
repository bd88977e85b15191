// The images read back by a peer tool: srec_cat reads vmem (words of up to
// 32 bits), MIF and raw binary, and must find in each, at every width and in
// both byte orders, the bytes it finds in the Intel HEX input; srec_cat and
// objcopy read the Intel HEX and S-record outputs; Icarus Verilog's
// $readmemh reads the Lattice file without its header.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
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

// srec_cat reads a MIF's [a..b] ranges at byte addresses when words are
// wider than a byte: it finds the input's bytes at width 8, and at the
// other widths gives up on the first range ("multiple ... values"), so the
// read-back above holds only for files without runs of equal words.
TEST(ImageReadBack, SrecCatMisreadsMifRangesAboveEightBits) {
  if (!HaveProgram("srec_cat")) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 4; ++i) data.insert(data.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  data.insert(data.end(), 24, 0x09);  // a run of equal words at every width
  data.push_back(0x07);
  WriteBytes(dir.File("runs.hex"), HexRecord(0, data) + kEndOfFile);
  const std::string expected(data.begin(), data.end());
  for (const unsigned width : {8u, 16u, 32u, 64u}) {
    ASSERT_EQ(RunCli(dir, {"--format", "mif", "--width", std::to_string(width), "-o", "runs.mif", "runs.hex"}).status,
              0);
    const std::string mif = ReadBytes(dir.File("runs.mif"));
    ASSERT_NE(mif.find("["), std::string::npos) << width << ": the image has ranges";
    const ShellRun run =
        Shell("cd " + Quoted(dir.Path().string()) + " && srec_cat runs.mif -mif -o - -binary 2>&1");
    if (width == 8) {
      EXPECT_EQ(run.status, 0) << run.out;
      EXPECT_EQ(run.out, expected);
    } else {
      EXPECT_NE(run.status, 0) << width << ": srec_cat read the ranges; the README can say it reads them";
      EXPECT_NE(run.out.find("multiple"), std::string::npos) << width << ": " << run.out;
    }
  }
}

// What a tool reads from file as raw bytes from the byte address from on
// (holes as 00): srec_cat with its format, or objcopy with its bfd target.
std::string ToolBytes(const TempDir& dir, const std::string& tool, const std::string& file,
                      const std::string& format, std::uint64_t from) {
  const std::string folder = "cd " + Quoted(dir.Path().string()) + " && ";
  ShellRun run;
  if (tool == "srec_cat") {
    run = Shell(folder + "srec_cat " + file + " " + format + " -offset -" + std::to_string(from) +
                " -o - -binary 2>&1");
  } else {  // objcopy: from the lowest address it finds, which is from
    run = Shell(folder + "objcopy -I " + format + " -O binary " + file + " objcopy.bin 2>&1 && cat objcopy.bin");
  }
  EXPECT_EQ(run.status, 0) << tool << " " << file << ": " << run.out;
  return run.out;
}

// Inputs whose highest addresses need each kind of S-record, each with a
// gap, a record across a 64 KiB boundary and an odd first byte.
struct RecordInput {
  const char* what;
  std::string hex;
  std::uint64_t lowest;  // the lowest byte address
  const char* dataRecord;
};

std::vector<std::uint8_t> Counting(std::uint8_t from, size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
  return bytes;
}

const RecordInput kRecordInputs[] = {
    {"16-bit addresses", HexRecord(0x0011, Counting(1, 40)) + HexRecord(0x0100, Counting(0x80, 5)) + kEndOfFile,
     0x11, "S1"},
    {"24-bit addresses",
     HexRecord(0xFFE7, Counting(1, 24)) + LinearBase(0x0001) + HexRecord(0x0000, Counting(0x30, 19)) +
         HexRecord(0x0020, Counting(0x90, 3)) + kEndOfFile,
     0xFFE7, "S2"},
    {"32-bit addresses",
     LinearBase(0x00FF) + HexRecord(0xFFF1, Counting(1, 15)) + LinearBase(0x0100) +
         HexRecord(0x0000, Counting(0x40, 9)) + HexRecord(0x0013, Counting(0xA0, 2)) + kEndOfFile,
     0x00FFFFF1, "S3"},
};

TEST(ImageReadBack, SrecCatAndObjcopyFindTheInputsBytesInIhexAndSrec) {
  if (!HaveProgram("srec_cat")) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  if (!HaveProgram("objcopy")) GTEST_SKIP() << "objcopy is not installed (Debian package binutils)";
  TempDir dir;
  const struct {
    const char* format;
    const char* srecCatFormat;
    const char* bfdTarget;
  } formats[] = {{"ihex", "-intel", "ihex"}, {"srec", "-motorola", "srec"}};
  for (const RecordInput& input : kRecordInputs) {
    WriteBytes(dir.File("fw.hex"), input.hex);
    const std::string expected = ToolBytes(dir, "srec_cat", "fw.hex", "-intel", input.lowest);
    ASSERT_GT(expected.size(), 30u) << input.what;
    for (const auto& f : formats) {
      for (const char* recordBytes : {"1", "7", "16", "250"}) {
        // The same bytes in both byte orders and at every width, as in bin.
        for (const char* layout : {"", "--width=32 --big-endian"}) {
          const std::string what = std::string(input.what) + ", " + f.format + ", " + recordBytes + " bytes " + layout;
          std::vector<std::string> args{"--format", f.format, "--record-bytes", recordBytes, "-o", "out", "fw.hex"};
          if (*layout != 0) {
            args.push_back("--width=32");
            args.push_back("--big-endian");
          }
          const CliRun run = RunCli(dir, args);
          ASSERT_EQ(run.status, 0) << what << ": " << run.err;
          if (std::string(f.format) == "srec") {
            const std::string out = ReadBytes(dir.File("out"));
            EXPECT_EQ(out.substr(0, 12), "S0030000FC\r\n") << what;
            EXPECT_NE(out.find("\n" + std::string(input.dataRecord)), std::string::npos) << what;
          }
          EXPECT_EQ(ToolBytes(dir, "srec_cat", "out", f.srecCatFormat, input.lowest), expected) << what;
          EXPECT_EQ(ToolBytes(dir, "objcopy", "out", f.bfdTarget, input.lowest), expected) << what;
        }
      }
    }
  }
}

// More than 0xFFFF records: an S6 count, which srec_cat checks; and bytes
// counted from the offset.
TEST(ImageReadBack, SrecCatAndObjcopyReadAnS6CountAndTheOffset) {
  if (!HaveProgram("srec_cat")) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  if (!HaveProgram("objcopy")) GTEST_SKIP() << "objcopy is not installed (Debian package binutils)";
  TempDir dir;
  std::string hex;
  for (unsigned address = 0x1000; address < 0x1000 + 0x10100; address += 32) {
    if (address % 0x10000 < 32) hex += LinearBase(static_cast<std::uint16_t>(address >> 16));
    hex += HexRecord(static_cast<std::uint16_t>(address), Counting(static_cast<std::uint8_t>(address / 32), 32));
  }
  WriteBytes(dir.File("fw.hex"), hex + kEndOfFile);
  const std::string expected = ToolBytes(dir, "srec_cat", "fw.hex", "-intel", 0x1000);
  ASSERT_EQ(RunCli(dir, {"--format", "srec", "--record-bytes", "1", "--offset", "0x1000", "-o", "out", "fw.hex"}).status,
            0);
  const std::string out = ReadBytes(dir.File("out"));
  EXPECT_NE(out.find("\r\nS604010100F9\r\nS804000000FB\r\n"), std::string::npos) << "0x10100 records counted";
  EXPECT_EQ(ToolBytes(dir, "srec_cat", "out", "-motorola", 0), expected);
  EXPECT_EQ(ToolBytes(dir, "objcopy", "out", "srec", 0), expected);
}

// The Lattice file without its header is one word a line: Icarus Verilog's
// $readmemh finds every word there, in order, at every width.
TEST(ImageReadBack, IcarusReadsTheLatticeWordsWithoutTheHeader) {
  if (!HaveProgram("iverilog")) GTEST_SKIP() << "iverilog is not installed (Debian package iverilog)";
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), kInput);
  for (const unsigned width : {8u, 16u, 32u, 64u}) {
    for (const bool bigEndian : {false, true}) {
      const std::string what = std::to_string(width) + " bits" + (bigEndian ? ", big-endian" : "");
      std::vector<std::string> args{"--format", "lattice", "--width", std::to_string(width), "--offset", kOffset};
      if (bigEndian) args.push_back("--big-endian");
      std::vector<std::string> bare = args;
      bare.insert(bare.end(), {"--no-header", "-o", "bare.mem", "fw.hex"});
      args.insert(args.end(), {"-o", "full.mem", "fw.hex"});
      ASSERT_EQ(RunCli(dir, args).status, 0) << what;
      ASSERT_EQ(RunCli(dir, bare).status, 0) << what;
      // The words: the full file's lines after #Data, as the bare file must hold them.
      const std::string full = ReadBytes(dir.File("full.mem"));
      const std::string words = full.substr(full.find("#Data\r\n") + 7);
      EXPECT_EQ(ReadBytes(dir.File("bare.mem")), words) << what;
      const size_t depth = static_cast<size_t>(std::count(words.begin(), words.end(), '\n'));
      const std::string bench =
          "module t; reg [" + std::to_string(width - 1) + ":0] m [0:" + std::to_string(depth - 1) +
          "]; integer i; initial begin $readmemh(\"bare.mem\", m); for (i = 0; i < " + std::to_string(depth) +
          "; i = i + 1) $display(\"%h\", m[i]); end endmodule\n";
      WriteBytes(dir.File("t.v"), bench);
      const ShellRun run = Shell("cd " + Quoted(dir.Path().string()) + " && iverilog -o t t.v 2>&1 && vvp -n t 2>&1");
      ASSERT_EQ(run.status, 0) << what << ": " << run.out;
      std::string expected;
      std::istringstream lines(words);
      for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of('\r') + 1);
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        expected += line + "\n";
      }
      EXPECT_EQ(run.out, expected) << what;
    }
  }
}

}  // namespace
