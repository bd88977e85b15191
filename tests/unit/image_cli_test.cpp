// wexal-convert --format as a script sees it: where each image goes, the
// standard streams, the messages and exit statuses, the usage errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string kGood = HexRecord(0x0010, {1, 2, 3, 4}) + kEndOfFile;
// Byte address 0x10 is word address 8 in 16-bit words, and the lower address is the low byte of
// its word, so 01 02 is written 0201.
const std::string kGoodVmem = "@0008 0201 0403\r\n";
const std::string kBadAtLine2 = HexRecord(0x0010, {1, 2, 3, 4}) + ":0400100001020304E3\r\n" + kEndOfFile;

// The first line of text, without its line end.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// An extension is replaced and a missing one is added: fw.hex and noext become fw.vmem and
// noext.vmem.
TEST(ImageCommandLine, WritesEachImageBesideItsInputWithTheFormatsExtension) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), kGood);
  WriteBytes(dir.File("noext"), kGood);
  const CliRun run = RunCli(dir, {"--format", "vmem", "fw.hex", "noext"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(dir.File("fw.vmem")), kGoodVmem);
  EXPECT_EQ(ReadBytes(dir.File("noext.vmem")), kGoodVmem);
  const struct {
    const char* format;
    const char* output;
  } extensions[] = {{"mif", "fw.mif"}, {"coe", "fw.coe"}, {"lattice", "fw.mem"}, {"bin", "fw.bin"},
                    {"srec", "fw.srec"}};
  // Only the name of the output is of interest here, so its presence is checked and not its bytes.
  // Note that lattice writes .mem, the one extension that differs from the name of its format in
  // this list.
  for (const auto& e : extensions) {
    EXPECT_EQ(RunCli(dir, {"--format=" + std::string(e.format), "fw.hex"}).status, 0) << e.format;
    EXPECT_TRUE(Exists(dir.File(e.output))) << e.format;
  }
}

TEST(ImageCommandLine, AnInputProblemNamesFileLineAndColumnAndTheBatchGoesOn) {
  TempDir dir;
  WriteBytes(dir.File("bad.hex"), kBadAtLine2);
  // An output from an earlier run, which has to survive: a refused input must not empty or replace
  // the file that stands there.
  WriteBytes(dir.File("bad.vmem"), "older\r\n");
  WriteBytes(dir.File("good.hex"), kGood);
  const CliRun run = RunCli(dir, {"--format", "vmem", "bad.hex", "good.hex"});
  // One bad input sets the status of the whole batch to 1, even though the input after it is
  // converted.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "bad.hex:2:18: checksum mismatch (expected E2)\n");
  EXPECT_EQ(ReadBytes(dir.File("bad.vmem")), "older\r\n");
  EXPECT_EQ(ReadBytes(dir.File("good.vmem")), kGoodVmem);
}

TEST(ImageCommandLine, AFileErrorEndsTheBatch) {
  TempDir dir;
  WriteBytes(dir.File("good.hex"), kGood);
  // The unreadable file comes first, so that a missing good.mif proves the batch stopped there.
  // Status 2 tells this from status 1, an input whose contents are wrong and after which the batch
  // continues.
  const CliRun run = RunCli(dir, {"--format", "mif", "missing.hex", "good.hex"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "wexal-convert: missing.hex was not found.\n");
  EXPECT_FALSE(Exists(dir.File("missing.mif")));
  EXPECT_FALSE(Exists(dir.File("good.mif")));
}

TEST(ImageCommandLine, MinusOChoosesTheOutputAndDashTheStandardStreams) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), kGood);
  EXPECT_EQ(RunCli(dir, {"--format", "vmem", "-o", "image.txt", "fw.hex"}).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("image.txt")), kGoodVmem);
  EXPECT_FALSE(Exists(dir.File("fw.vmem")));

  const CliRun toStandardOutput = RunCli(dir, {"--format", "vmem", "-o", "-", "fw.hex"});
  EXPECT_EQ(toStandardOutput.status, 0);
  EXPECT_EQ(toStandardOutput.out, kGoodVmem);
  // The name that would have been chosen without -o must stay unused, or a script that reads the
  // stream would also find a stray file.
  EXPECT_FALSE(Exists(dir.File("fw.vmem")));

  // Standard input has no name to derive an output from, so without -o the image goes to standard
  // output; the next case shows that -o still overrides this.
  const CliRun fromStandardInput = RunCli(dir, {"--format", "vmem", "-"}, kGood);
  EXPECT_EQ(fromStandardInput.status, 0);
  EXPECT_EQ(fromStandardInput.out, kGoodVmem);

  EXPECT_EQ(RunCli(dir, {"--format", "vmem", "-o", "in.vmem", "-"}, kGood).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("in.vmem")), kGoodVmem);

  const CliRun bad = RunCli(dir, {"--format", "vmem", "-"}, kBadAtLine2);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "") << "nothing written for an input with a problem";
  EXPECT_EQ(bad.err, "standard input:2:18: checksum mismatch (expected E2)\n");
}

TEST(ImageCommandLine, AnOutputThatIsTheInputItselfIsRefused) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), kGood);
  // Intel HEX text under a .bin name, so that the output name derived for the format bin is the
  // input's own.
  WriteBytes(dir.File("fw.bin"), kGood);
  // The input can be hit by naming it with -o, by another spelling of its path, or by the derived
  // name when the format's extension is the one it already has. The "./fw.hex" case fails if the
  // paths are compared only as text. Each message repeats the output as it was spelled.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--format", "vmem", "-o", "fw.hex", "fw.hex"},
       "wexal-convert: fw.hex is the input file itself: it cannot be the output too.\n"},
      {{"--format", "vmem", "-o", "./fw.hex", "fw.hex"},
       "wexal-convert: ./fw.hex is the input file itself: it cannot be the output too.\n"},
      {{"--format", "bin", "fw.bin"}, "wexal-convert: fw.bin is the input file itself: it cannot be the output too.\n"},
      {{"--format", "ihex", "fw.hex"}, "wexal-convert: fw.hex is the input file itself: it cannot be the output too.\n"},
      {{"--format", "quartus-hex", "fw.hex"}, "wexal-convert: fw.hex is the input file itself: it cannot be the output too.\n"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, c.err);
  }
  // The refusal has to come before the output is opened for writing, as opening it could already
  // have emptied the input.
  EXPECT_EQ(ReadBytes(dir.File("fw.hex")), kGood);
  EXPECT_EQ(ReadBytes(dir.File("fw.bin")), kGood);
}

TEST(ImageCommandLine, ALinkLeadsToTheFileReplacedAndADeviceIsWrittenAsItIs) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), kGood);
  std::filesystem::create_directory(dir.Path() / "images");
  WriteBytes(dir.File("images/real.vmem"), "older\r\n");
  std::filesystem::create_symlink("images/real.vmem", dir.Path() / "fw.vmem");
  ASSERT_EQ(RunCli(dir, {"--format", "vmem", "fw.hex"}).status, 0);
  // The link itself must survive: renaming a finished file over fw.vmem would turn the link into a
  // plain file and leave real.vmem with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "fw.vmem"));
  EXPECT_EQ(ReadBytes(dir.File("images/real.vmem")), kGoodVmem);
  // Counts the entries of the folder the link leads to; a temporary file forgotten beside
  // real.vmem would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "images"),
                          std::filesystem::directory_iterator()), 1)
      << "nothing left beside the file replaced";

  // A device is not ours alone: another program writing it at the same time
  // (here one that holds its lock) does not stop the conversion.
  const int held = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The lock belongs to this open file, so the converter, which opens the device itself, would
  // find it taken if it asked for one. LOCK_NB makes the test fail at once, not hang, when some
  // other program holds the lock.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const CliRun toNull = RunCli(dir, {"--format", "vmem", "-o", "/dev/null", "fw.hex"});
  ::close(held);
  EXPECT_EQ(toNull.status, 0) << toNull.err;
  // Still a device, not a regular file put in its place.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(ImageCommandLine, UsageErrorsSayWhichAndExit64) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), kGood);
  WriteBytes(dir.File("b.hex"), kGood);
  // Options that clash are tried in both orders, since the message must not depend on which comes
  // first. The numbers sit just outside their ranges: 18446744073709551616 is 2 to the 64th, one
  // more than 64 bits hold, and "ff" lacks the 0x that makes it hexadecimal. The S-record limits
  // follow from a count byte of at most 255 that also covers the address and the checksum: 255 - 2
  // - 1 = 252 for S1, and one less for each further address byte.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--format", "vmem", "--method", "1", "a.hex"}, "--format cannot be used with --method"},
      {{"-m2", "--format", "vmem", "a.hex"}, "--format cannot be used with --method"},
      {{"--format", "mif", "--extended", "a.hex"}, "--format cannot be used with --extended"},
      {{"--strict", "--format", "mif", "a.hex"}, "--format cannot be used with --strict"},
      {{"--format", "bin", "--fix-checksums", "a.hex"}, "--format cannot be used with --fix-checksums"},
      {{"--format", "hex", "a.hex"},
       "the format must be vmem, mif, coe, lattice, bin, ihex, srec or quartus-hex, not hex"},
      {{"--format", "ihex", "--record-bytes", "256", "a.hex"},
       "the record length must be 1 to 255 bytes with --format ihex, not 256"},
      {{"--format", "ihex", "--record-bytes", "0", "a.hex"},
       "the record length must be 1 to 255 bytes with --format ihex, not 0"},
      {{"--record-bytes=253", "--format", "srec", "a.hex"},
       "the record length must be 1 to 252 (S1 records; S2 hold 251, S3 250) bytes with --format srec, not 253"},
      {{"--format", "srec", "--record-bytes", "many", "a.hex"},
       "the record length must be 1 to 252 (S1 records; S2 hold 251, S3 250) bytes with --format srec, not many"},
      {{"--format", "quartus-hex", "--record-bytes", "4", "a.hex"},
       "--record-bytes cannot be used with --format quartus-hex"},
      {{"--format", "mif", "--record-bytes", "4", "a.hex"}, "--record-bytes cannot be used with --format mif"},
      {{"--format", "ihex", "--depth", "16", "a.hex"}, "--depth cannot be used with --format ihex"},
      {{"--depth", "16", "--format", "srec", "a.hex"}, "--depth cannot be used with --format srec"},
      {{"--format", "vmem", "--no-header", "a.hex"}, "--no-header cannot be used with --format vmem"},
      {{"--format", "quartus-hex", "--no-header", "a.hex"}, "--no-header cannot be used with --format quartus-hex"},
      {{"-m", "1", "--record-bytes", "8", "a.hex"}, "--record-bytes needs --format"},
      {{"--no-header", "-m", "2", "a.hex"}, "--no-header needs --format"},
      {{"--format", "vmem", "--width", "12", "a.hex"}, "the width must be 8, 16, 32 or 64, not 12"},
      {{"--format", "vmem", "--width=wide", "a.hex"}, "the width must be 8, 16, 32 or 64, not wide"},
      {{"--format", "bin", "--fill", "256", "a.hex"}, "the fill must be a byte, 0 to 255 (or 0x00 to 0xFF), not 256"},
      {{"--format", "bin", "--fill", "ff", "a.hex"}, "the fill must be a byte, 0 to 255 (or 0x00 to 0xFF), not ff"},
      {{"--format", "bin", "--offset", "-1", "a.hex"},
       "the offset must be a number (decimal, or hex after 0x), not -1"},
      {{"--format", "bin", "--offset", "0x", "a.hex"},
       "the offset must be a number (decimal, or hex after 0x), not 0x"},
      {{"--format", "bin", "--offset", "18446744073709551616", "a.hex"},
       "the offset must be a number (decimal, or hex after 0x), not 18446744073709551616"},
      {{"--format", "mif", "--depth", "0", "a.hex"},
       "the depth must be a number of words from 1 up (decimal, or hex after 0x), not 0"},
      {{"--format", "mif", "--depth", "1k", "a.hex"},
       "the depth must be a number of words from 1 up (decimal, or hex after 0x), not 1k"},
      {{"--format", "mif", "a.hex", "--depth"}, "missing value after --depth"},
      {{"-m", "1", "--width", "16", "a.hex"}, "--width needs --format"},
      {{"--big-endian", "-m", "1", "a.hex"}, "--big-endian needs --format"},
      {{"-m", "1", "-o", "out", "a.hex"}, "--output needs --format"},
      {{"--format", "vmem", "-o", "out", "a.hex", "b.hex"}, "--output takes the output of one file, not of several"},
      {{"--format", "vmem", "-", "a.hex"}, "- must be the only file"},
      {{"--format", "vmem"}, "no file given"},
      {{"a.hex"}, "no --method or --format given"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(c.args);
    // Compared before the whole text so that a wrong message shows up without the hint line that
    // follows it.
    EXPECT_EQ(FirstLine(run.err), "wexal-convert: " + c.message) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err, "wexal-convert: " + c.message + "\nTry 'wexal-convert --help' for more information.\n")
        << testing::PrintToString(c.args);
  }
  // The names the cases above would have written; a usage error has to be found before any output
  // is created.
  for (const char* output : {"a.vmem", "a.mif", "a.bin", "a.coe", "a.mem", "a.srec", "out", "b.vmem"}) {
    EXPECT_FALSE(Exists(dir.File(output))) << output;
  }
}

TEST(ImageCommandLine, TheOptionsTakeTheirValuesInEveryForm) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), HexRecord(0x0011, {1, 2, 3}) + kEndOfFile);
  // The three bytes start at 0x11, one past the offset 0x10, so the first 32-bit word is the fill
  // EE followed by 01 02 03, written in that order because of --big-endian. The second word that
  // --depth allows holds no input and does not appear.
  const CliRun run = RunCli(dir, {"--format=vmem", "--width=32", "--big-endian", "--offset=0x10", "--depth", "2",
                                  "--fill", "0xEE", "-oimage", "a.hex"});
  EXPECT_EQ(RunCli(dir, {"--format", "vmem", "--output=other", "a.hex"}).status, 0);
  // Without the options the words are 16 bits, low byte first, and the fill is 0: address 0x11 is
  // the high byte of word 8, hence 0100, and 02 03 becomes 0302.
  EXPECT_EQ(ReadBytes(dir.File("other")), "@0008 0100 0302\r\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir.File("image")), "@0000 EE010203\r\n");
  // 238 and 16 are 0xEE and 0x10 in decimal, so both notations are shown to give the same image.
  EXPECT_EQ(RunCli(dir, {"--format", "bin", "--fill", "238", "--offset", "16", "-o", "-", "a.hex"}).out,
            "\xEE\x01\x02\x03");
}

TEST(ImageCommandLine, HelpShowsEachImageOptionWithAnExample) {
  TempDir dir;
  const CliRun run = RunCli(dir, {"--help"});
  ASSERT_EQ(run.status, 0);
  for (const std::string option : {"--format", "--width", "--big-endian", "--offset", "--depth", "--fill",
                                   "--record-bytes", "--no-header", "-o"}) {
    // The option must head its own entry, after a line break and two spaces, so a mention inside
    // another option's text does not count. The comma form covers a short option listed together
    // with its long one.
    EXPECT_TRUE(run.out.find("\n  " + option + " ") != std::string::npos ||
                run.out.find("\n  " + option + ", ") != std::string::npos)
        << option;
    bool example = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // The spaces on both sides keep a longer option from matching, and require the example to
      // hold the whole command on one line.
      example = example || (line.find("  wexal-convert --format ") != std::string::npos &&
                            line.find(" " + option + " ") != std::string::npos);
    }
    EXPECT_TRUE(example) << "no example of " << option;
  }
}

// Memory follows the bytes the input covers, not the addresses they span.
TEST(ImageCommandLine, RecordsFourGibibytesApartTakeLittleMemory) {
  if (!HaveProgram("/usr/bin/time")) GTEST_SKIP() << "/usr/bin/time is not installed (Debian package time)";
  TempDir dir;
  std::string input;
  for (const std::uint16_t upper : {std::uint16_t{0x0000}, std::uint16_t{0x8000}, std::uint16_t{0xFFFF}}) {
    // A data record holds only the low 16 bits of its address, so each block of 64 KiB needs its
    // upper half set first. The loop ends before 0x10000, so the cast below loses nothing.
    input += LinearBase(upper);
    for (unsigned address = 0; address < 0x10000; address += 16) {
      input += HexRecord(static_cast<std::uint16_t>(address), std::vector<std::uint8_t>(16, 0x5A));
    }
  }
  WriteBytes(dir.File("far.hex"), input + kEndOfFile);
  const std::string program = std::getenv("WEXAL_CONVERT");
  // The peak goes to a file of its own and is printed last, so that standard output holds nothing
  // but the number. The && chain passes on a failed conversion as the status.
  const ShellRun run = Shell("cd " + Quoted(dir.Path().string()) + " && /usr/bin/time -f %M -o peak.txt " +
                             Quoted(program) + " --format vmem far.hex && cat peak.txt");
  ASSERT_EQ(run.status, 0);
  // %M counts KiB, so the limit is 16 MiB: far above the 3 x 64 KiB of data, far below the span of
  // the addresses.
  EXPECT_LT(std::stoul(run.out), 16u * 1024) << "peak resident KiB for 192 KiB of data over 4 GiB";
  const std::string vmem = ReadBytes(dir.File("far.vmem"));
  // Each @ starts a run of words without a gap, so a block that was split, or a gap that was
  // filled, would change the count.
  EXPECT_EQ(std::count(vmem.begin(), vmem.end(), '@'), 3) << "three runs of words";
}

}  // namespace
