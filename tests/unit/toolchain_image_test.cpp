// A multi-segment image made here with the toolchain (objcopy -O ihex),
// converted with --extended and compared with srec_cat word for word.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

// Bytes at a segment address (type 02 records), across a 64 KiB boundary
// above 512 MiB and near the top of the 4 GiB space (type 04), with an entry
// point (type 05). Even sizes at even addresses, so every byte is in a word.
constexpr const char* kImageSource = R"(
#define B8(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7
__attribute__((used, section(".seg"))) const unsigned char seg[40] = {B8(1), B8(9), B8(17), B8(25), B8(33)};
__attribute__((used, section(".cross"))) const unsigned char cross[48] =
    {B8(0x40), B8(0x48), B8(0x50), B8(0x58), B8(0x60), B8(0x68)};
__attribute__((used, section(".top"))) const unsigned char top[20] = {B8(0xA0), B8(0xA8), 0xFE, 0xED, 0xFA, 0xCE};
)";

// Makes dir/image.hex with the C++ compiler of this build and objcopy.
void MakeImage(const TempDir& dir) {
  const std::string source = (dir.Path() / "image.c").string();
  const std::string elf = (dir.Path() / "image.elf").string();
  WriteBytes(Utf16FromUtf8(source), kImageSource);
  const std::string link = std::string(WEXAL_TEST_COMPILER) + " -x c -nostdlib -static -no-pie" +
                           " -Wl,--build-id=none -Wl,-e,0x20000000 -Wl,--section-start=.seg=0x12340" +
                           " -Wl,--section-start=.cross=0x2001FFE8 -Wl,--section-start=.top=0xFFFFFF00" +
                           " -o " + Quoted(elf) + " " + Quoted(source) + " 2>&1";
  ASSERT_EQ(Shell(link).status, 0) << link;
  const std::string objcopy = std::string(WEXAL_TEST_OBJCOPY) + " -O ihex " + Quoted(elf) + " " +
                              Quoted((dir.Path() / "image.hex").string()) + " 2>&1";
  ASSERT_EQ(Shell(objcopy).status, 0) << objcopy;
}

using WordMap = std::map<std::uint64_t, std::string>;

// The words of a word image ("@ADDRESS WORD WORD..." lines, any address
// width, any number of words a line), by word address. A word written twice
// is an error.
WordMap WordsOfImage(const std::string& text) {
  WordMap words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '@') continue;
    std::istringstream fields(line.substr(1));
    std::string field;
    fields >> field;
    std::uint64_t address = std::stoull(field, nullptr, 16);
    while (fields >> field) {
      EXPECT_TRUE(words.emplace(address++, field).second) << "word written twice: " << line;
    }
  }
  return words;
}

// The words of method 2's extended records: type 04 gives the high 16 bits
// of the word address, each data record the low 16 bits and its words.
WordMap WordsOfRecords(const std::string& text) {
  WordMap words;
  std::uint64_t high = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string type = line.substr(7, 2);
    const std::string data = line.substr(9, std::stoul(line.substr(1, 2), nullptr, 16) * 2);
    if (type == "04") high = std::stoull(data, nullptr, 16) << 16;
    if (type != "00") continue;
    std::uint64_t address = high + std::stoull(line.substr(3, 4), nullptr, 16);
    for (size_t i = 0; i < data.size(); i += 4) {
      EXPECT_TRUE(words.emplace(address++, data.substr(i, 4)).second) << "word written twice: " << line;
    }
  }
  return words;
}

// The words srec_cat makes of dir/image.hex as a 16-bit word image.
WordMap SrecCatWords(const TempDir& dir) {
  const ShellRun reference = Shell("srec_cat " + Quoted((dir.Path() / "image.hex").string()) +
                                   " -intel -byte-swap 2 -o - -vmem 16");
  EXPECT_EQ(reference.status, 0);
  return WordsOfImage(reference.out);
}

bool HaveSrecCat() { return HaveProgram("srec_cat"); }

TEST(ToolchainImage, CarriesEveryKindOfAddressRecordAndPassesStrict) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  const std::string hex = ReadBytes(dir.File("image.hex"));
  for (const char* type : {"00", "01", "02", "04", "05"}) {
    bool found = false;
    std::istringstream lines(hex);
    for (std::string line; std::getline(lines, line);) found = found || line.substr(7, 2) == type;
    EXPECT_TRUE(found) << "no record of type " << type;
  }
  const CliRun run = RunCli(dir, {"-m", "1", "--strict", "--extended", "image.hex"});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(ToolchainImage, ExtendedMethod1AgreesWithSrecCatWordForWord) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  WordMap expected;
  ASSERT_NO_FATAL_FAILURE(expected = SrecCatWords(dir));
  ASSERT_FALSE(expected.empty());
  ASSERT_GT(expected.rbegin()->first, 0x7FFFFF80u) << "the image reaches the top of the address space";

  ASSERT_EQ(RunCli(dir, {"-m", "1", "--extended", "image.hex"}).status, 0);
  EXPECT_EQ(WordsOfImage(ReadBytes(dir.File("image_converted.txt"))), expected);
}

TEST(ToolchainImage, ExtendedMethod2WithFixedChecksumsAgreesWithSrecCatAndObjcopyReadsIt) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  WordMap expected;
  ASSERT_NO_FATAL_FAILURE(expected = SrecCatWords(dir));

  ASSERT_EQ(RunCli(dir, {"-m", "2", "--extended", "--fix-checksums", "image.hex"}).status, 0);
  const std::string output = (dir.Path() / "image_converted2.txt").string();
  EXPECT_EQ(WordsOfRecords(ReadBytes(Utf16FromUtf8(output))), expected);
  // objcopy checks every checksum as it reads Intel HEX.
  const ShellRun read = Shell(std::string(WEXAL_TEST_OBJCOPY) + " -I ihex -O binary " + Quoted(output) + " " +
                         Quoted((dir.Path() / "image.bin").string()) + " 2>&1");
  EXPECT_EQ(read.status, 0) << read.out;
}

TEST(ToolchainImage, ExtendedMethod2RecordsAreWordAddressedSoSrecCatCannotReadThemAsBytes) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  ASSERT_EQ(RunCli(dir, {"-m", "2", "--extended", "--fix-checksums", "image.hex"}).status, 0);
  const std::string output = Quoted((dir.Path() / "image_converted2.txt").string());
  // Word addresses with byte counts: as byte-addressed records they overlap.
  const ShellRun asBytes = Shell("srec_cat " + output + " -intel -o /dev/null 2>&1");
  EXPECT_NE(asBytes.status, 0);
  EXPECT_NE(asBytes.out.find("multiple"), std::string::npos) << asBytes.out;
  // wexal-convert itself checks every record's checksum.
  EXPECT_EQ(RunCli(dir, {"-m", "2", "--strict", "image_converted2.txt"}).status, 0);
}

}  // namespace
