// wexal-convert --format with several inputs as a script sees it: --merge
// into -o, --binary-at, --overlap later, their usage errors, and an image
// built in full before its output is opened.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

// The two images leave bytes 2 and 3 unset between them, so a merge has no conflict and its gap
// shows in the output.
const std::string kBoot = HexRecord(0x0000, {1, 2}) + kEndOfFile;
const std::string kApp = HexRecord(0x0004, {5, 6}) + kEndOfFile;

// Without a newline find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(InputsCommandLine, MergeWritesOneImageOfAllInputsInOrder) {
  TempDir dir;
  WriteBytes(dir.File("boot.hex"), kBoot);
  WriteBytes(dir.File("app.hex"), kApp);
  WriteBytes(dir.File("blob.bin"), "\xAA\xBB");
  // The address given by --binary-at belongs to the file right after it: app.hex is still read as
  // records. It is named last but lands before the blob, since the output follows addresses and
  // not the order of the inputs.
  const CliRun run = RunCli(dir, {"--format", "vmem", "--width", "8", "--merge", "-o", "fw.vmem", "boot.hex",
                                  "--binary-at", "0x10", "blob.bin", "app.hex"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir.File("fw.vmem")), "@0000 01 02\r\n@0004 05 06\r\n@0010 AA BB\r\n");
  EXPECT_FALSE(Exists(dir.File("boot.vmem"))) << "one image, at -o only";

  // Covers the form with an equals sign, and "-" in both roles: after -o it is standard output,
  // among the inputs standard input.
  const CliRun toStandardOutput =
      RunCli(dir, {"--format", "bin", "--width", "8", "--merge", "-o", "-", "--binary-at=3", "blob.bin", "-"}, kBoot);
  EXPECT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
  // Byte 2 is set by neither input and is filled with zero. The explicit length of 5 keeps that
  // NUL from ending the expected string.
  EXPECT_EQ(toStandardOutput.out, std::string("\x01\x02\x00\xAA\xBB", 5)) << "standard input as one of the inputs";
}

// Each output takes its input's name with the extension of the format. The address 2 moves
// blob.bin alone; boot.hex keeps its own addresses.
TEST(InputsCommandLine, WithoutMergeEachInputIsItsOwnImage) {
  TempDir dir;
  WriteBytes(dir.File("boot.hex"), kBoot);
  WriteBytes(dir.File("blob.bin"), "\xAA");
  const CliRun run = RunCli(dir, {"--format", "vmem", "--width", "8", "boot.hex", "--binary-at", "2", "blob.bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir.File("boot.vmem")), "@0000 01 02\r\n");
  EXPECT_EQ(ReadBytes(dir.File("blob.vmem")), "@0002 AA\r\n");
}

TEST(InputsCommandLine, AConflictNamesBothPlacesAndWritesNothing) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kBoot);
  WriteBytes(dir.File("b.hex"), HexRecord(0x0001, {0x5A}) + kEndOfFile);
  // Both files set byte 1, to 02 and to 5A. The message gives line and column in the second file
  // but only the line in the first.
  const CliRun run = RunCli(dir, {"--format", "vmem", "--merge", "-o", "out.vmem", "a.hex", "b.hex"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "b.hex:1:10: byte 0x00000001 already set to 02 by a.hex:1\n");
  EXPECT_FALSE(Exists(dir.File("out.vmem")));
  // The same inputs in the same order: the byte of b.hex wins because it is named later, and byte
  // 0, which it does not set, stays 01.
  const CliRun later =
      RunCli(dir, {"--format", "vmem", "--width", "8", "--merge", "--overlap", "later", "-o", "-", "a.hex", "b.hex"});
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(later.out, "@0000 01 5A\r\n");
}

TEST(InputsCommandLine, ABadInputIsReportedAtOnceWhenTheOutputIsAPipeWithoutReader) {
  TempDir dir;
  // The bytes 01 00 00 00 00 add up to 1, so the checksum has to be FF. It stands at column 12,
  // after a single data byte.
  WriteBytes(dir.File("bad.hex"), ":0100000000FE\r\n" + kEndOfFile);
  // Must succeed before the run: with no pipe in place, an output opened too early would not
  // block, and the test would prove nothing.
  ASSERT_EQ(mkfifo((dir.Path() / "out.vmem").c_str(), 0600), 0);
  // The output is opened only after every input is read: opening a pipe
  // that no one reads would wait for ever.
  const CliRun run = RunCli(dir, {"--format", "vmem", "-o", "out.vmem", "bad.hex"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bad.hex:1:12: checksum mismatch (expected FF)\n");
}

TEST(InputsCommandLine, AnOutputThatIsOneOfTheInputsIsRefused) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kBoot);
  WriteBytes(dir.File("b.bin"), "x");
  const CliRun run = RunCli(dir, {"--format", "bin", "--merge", "-o", "b.bin", "a.hex", "--binary-at", "9", "b.bin"});
  // Refusing the output has its own status, apart from 1 for a bad input and 64 for a wrong
  // command line.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("b.bin"), std::string::npos) << run.err;
  // The input must still hold its byte, so the refusal has to come before the output is opened for
  // writing.
  EXPECT_EQ(ReadBytes(dir.File("b.bin")), "x");
}

// The everyday jobs of the read-me, each one command.
TEST(InputsCommandLine, TheReadMesJobsRunAsWritten) {
  TempDir dir;
  WriteBytes(dir.File("boot.hex"), kBoot);
  WriteBytes(dir.File("app.hex"), kApp);
  WriteBytes(dir.File("blob.bin"), "\x11\x22\x33");
  WriteBytes(dir.File("firmware.srec"), "S0030000FC\r\nS10500040506EB\r\nS9030000FC\r\n");
  const CliRun hex = RunCli(dir, {"--format", "ihex", "--merge", "-o", "firmware.hex", "boot.hex", "app.hex"});
  EXPECT_EQ(hex.status, 0) << hex.err;
  // The gap at bytes 2 and 3 splits the data into two records, and the end-of-file records of the
  // two inputs become one.
  EXPECT_EQ(ReadBytes(dir.File("firmware.hex")), ":020000000102FB\r\n:020004000506EF\r\n:00000001FF\r\n");
  const CliRun merged = RunCli(dir, {"--format", "vmem", "--merge", "-o", "firmware.vmem", "boot.hex", "app.hex"});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(ReadBytes(dir.File("firmware.vmem")), "@0000 0201\r\n@0002 0605\r\n");
  // Byte 0x4000 is word 2000 at the default 16 bits, within the 16384 (0x4000) words of the depth.
  // The third byte is alone in its word, hence 0033. A single input may use -o without --merge.
  const CliRun mif = RunCli(dir, {"--format", "mif", "--depth", "16384", "-o", "rom.mif", "--binary-at", "0x4000",
                                  "blob.bin"});
  EXPECT_EQ(mif.status, 0) << mif.err;
  EXPECT_NE(ReadBytes(dir.File("rom.mif")).find("2000 : 2211;\r\n2001 : 0033;\r\n"), std::string::npos);
  // Without -o the name comes from firmware.srec, so this run replaces the firmware.vmem merged
  // above. The expected text has no word at 0000, which shows that nothing of the old image is
  // left.
  const CliRun vmem = RunCli(dir, {"--format", "vmem", "firmware.srec"});
  EXPECT_EQ(vmem.status, 0) << vmem.err;
  EXPECT_EQ(ReadBytes(dir.File("firmware.vmem")), "@0002 0605\r\n");
}

TEST(InputsCommandLine, UsageErrorsSayWhichAndExit64) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kBoot);
  // The file a.hex exists, so a failure to open it cannot be mistaken for the usage error. The
  // address 0x100000000 is the first one past the limit.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--format", "vmem", "--merge", "a.hex"}, "--merge needs -o OUT"},
      {{"--format", "vmem", "--merge", "-o", "x", "-", "-"}, "- may be given once"},
      {{"-m", "1", "--merge", "a.hex"}, "--merge needs --format"},
      {{"-m", "1", "--binary-at", "0", "a.hex"}, "--binary-at needs --format"},
      {{"--format", "vmem", "--overlap", "earlier", "a.hex"}, "the overlap rule must be later, not earlier"},
      {{"--format", "vmem", "--binary-at", "0x100000000", "a.hex"},
       "the address of --binary-at must be a number up to 0xFFFFFFFF (decimal, or hex after 0x), not 0x100000000"},
      {{"--format", "vmem", "--binary-at", "0x10"}, "missing file after --binary-at 0x10"},
      {{"--format", "vmem", "--binary-at"}, "missing value after --binary-at"},
      {{"--format", "vmem", "-o", "x", "a.hex", "--binary-at", "0", "a.hex"},
       "--output takes the output of one file, not of several"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(c.args);
    // Compares the first line alone, so text after the message does not matter here.
    EXPECT_EQ(FirstLine(run.err), "wexal-convert: " + c.message) << testing::PrintToString(c.args);
  }
}

}  // namespace
