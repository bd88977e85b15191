// wexal-convert used carelessly: usage errors in one line, numbers that
// overflow, empty names, names with control characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string kGood = ":0400100001020304E2\r\n:00000001FF\r\n";
const std::string kPointer = "Try 'wexal-convert --help' for more information.\n";

TEST(CarelessUse, AUsageErrorIsOneLineAndThePointerToTheHelp) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kGood);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--frobnicate", "-m", "1", "a.hex"}, "unknown option --frobnicate"},
      {{"-m", "3", "a.hex"}, "the method must be 1 or 2, not 3"},
      {{"-m"}, "missing value after -m"},
      {{"-m", "1"}, "no file given"},
      {{"a.hex"}, "no --method or --format given"},
      {{"-m", "1", "-", "a.hex"}, "- must be the only file"},
      {{"--format", "vmem", "-o", "", "a.hex"}, "the output name is empty"},
      {{"--format", "vmem", "--output=", "a.hex"}, "the output name is empty"},
      {{"-m", "1", ""}, "a file name is empty"},
      {{"-m", "1", "--", ""}, "a file name is empty"},
      {{"--format", "bin", "--depth", "0x8000000000000040", "a.hex"},
       "the depth of 9223372036854775872 words of 16 bits from the offset 0 reaches past the last 32-bit byte "
       "address, 0xFFFFFFFF"},
      {{"--format", "mif", "--depth", "18446744073709551615", "a.hex"},
       "the depth of 18446744073709551615 words of 16 bits from the offset 0 reaches past the last 32-bit byte "
       "address, 0xFFFFFFFF"},
      {{"--format", "bin", "--depth", "0x8000000000000010", "a.hex"},
       "the depth of 9223372036854775824 words of 16 bits from the offset 0 reaches past the last 32-bit byte "
       "address, 0xFFFFFFFF"},
      {{"--format", "bin", "--width", "64", "--depth", "0x20000001", "a.hex"},
       "the depth of 536870913 words of 64 bits from the offset 0 reaches past the last 32-bit byte address, "
       "0xFFFFFFFF"},
      {{"--format", "bin", "--offset", "0xFFFFFFFF", "--depth", "2", "--width", "8", "a.hex"},
       "the depth of 2 words of 8 bits from the offset 4294967295 reaches past the last 32-bit byte address, "
       "0xFFFFFFFF"},
      {{"--format", "vmem", "--offset", "0x100000000", "a.hex"},
       "the offset must be a 32-bit byte address, 0 to 0xFFFFFFFF, not 0x100000000"},
      {{"--format", "vmem", "--offset", "18446744073709551615", "a.hex"},
       "the offset must be a 32-bit byte address, 0 to 0xFFFFFFFF, not 18446744073709551615"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, "wexal-convert: " + c.message + "\n" + kPointer) << testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "");
  }
  for (const char* output : {"a_converted.txt", "a.vmem", "a.bin", "a.mif"}) {
    EXPECT_FALSE(Exists(dir.File(output))) << output;
  }
}

TEST(CarelessUse, NoArgumentsAtAllGiveTheShortUsage) {
  TempDir dir;
  const CliRun run = RunCli(dir, {});
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.err,
            "Usage: wexal-convert --method 1|2 [OPTION]... FILE...\n"
            "       wexal-convert --method 1|2 [OPTION]... -\n"
            "       wexal-convert --format FORMAT [IMAGE OPTION]... [-o OUT] INPUT...\n"
            "       wexal-convert --format FORMAT [IMAGE OPTION]... --merge -o OUT INPUT...\n" +
                kPointer);
}

TEST(CarelessUse, TheLargestDepthThatFitsIsTaken) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kGood);
  // 2^32 bytes in all from offset 0, and the last byte address from its own offset.
  EXPECT_EQ(RunCli(dir, {"--format", "vmem", "--depth", "0x80000000", "a.hex"}).status, 0);
  const CliRun last = RunCli(dir, {"--format", "vmem", "--width", "8", "--offset", "0xFFFFFFFF", "--depth", "1", "a.hex"});
  EXPECT_EQ(last.status, 1);  // the records are below that offset: a problem of the file, not of the options
}

TEST(CarelessUse, ControlCharactersInANameArePrintedAsHex) {
  TempDir dir;
  const std::string name = "a\nb\x1b[31m\x7f.hex";
  WriteBytes(dir.File(name), ":0400100001020304E2\r\nnot a record\r\n");
  const CliRun bad = RunCli(dir, {"-m", "1", name});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "a\\x0Ab\\x1B[31m\\x7F.hex:2: 请选择正确格式的文件\n");
  const CliRun missing = RunCli(dir, {"-m", "2", "tab\there.hex"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "wexal-convert: tab\\x09here.hex was not found.\n");
  const CliRun usage = RunCli(dir, {"--format", "vmem", "--width", "1\n6", "x.hex"});
  EXPECT_EQ(usage.err, "wexal-convert: the width must be 8, 16, 32 or 64, not 1\\x0A6\n" + kPointer);
}

TEST(CarelessUse, AnOutputLinkedToItsInputIsTheInputItselfForTheMethodsToo) {
  TempDir dir;
  WriteBytes(dir.File("prog.hex"), kGood);
  Shell("ln -s prog.hex " + Quoted(Utf8FromUtf16(dir.File("prog_converted.txt"))));
  for (const char* method : {"1", "2"}) {
    const std::string output = std::string(method) == "1" ? "prog_converted.txt" : "prog_converted2.txt";
    if (std::string(method) == "2") Shell("ln -s prog.hex " + Quoted(Utf8FromUtf16(dir.File(output))));
    const CliRun run = RunCli(dir, {"-m", method, "prog.hex"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "wexal-convert: " + output + " is the input file itself: it cannot be the output too.\n");
    EXPECT_EQ(ReadBytes(dir.File("prog.hex")), kGood);
  }
}

}  // namespace
