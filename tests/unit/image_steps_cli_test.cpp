// wexal-convert's image steps as a script sees them: --range, --fill-range,
// --crc, --lanes and --interleave; their usage errors, messages and exit
// statuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(ImageStepsCommandLine, UsageErrorsAreRefusedBeforeAnythingIsRead) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), HexRecord(0x0010, {1, 2, 3, 4}) + kEndOfFile);
  WriteBytes(dir.File("b.hex"), HexRecord(0x0010, {1, 2, 3, 4}) + kEndOfFile);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--format", "bin", "--range", "0x10", "a.hex"},
       "--range must be START:END, START below END and END at most 0x100000000 (decimal, or hex after 0x), not 0x10"},
      {{"--format", "bin", "--range", "0x20:0x10", "a.hex"},
       "--range must be START:END, START below END and END at most 0x100000000 (decimal, or hex after 0x), not "
       "0x20:0x10"},
      {{"--format", "bin", "--range", "0:0x100000001", "a.hex"},
       "--range must be START:END, START below END and END at most 0x100000000 (decimal, or hex after 0x), not "
       "0:0x100000001"},
      {{"--format", "vmem", "--fill-range", "0:0x10000001", "a.hex"},
       "--fill-range fills 256 MiB at most, not 0:0x10000001"},
      {{"--format", "bin", "--fill-range", "0:0x100", "--offset", "0x10", "a.hex"}, "--fill-range starts below --offset"},
      {{"--format", "bin", "--fill-range", "0:0x100", "--depth", "0x40", "a.hex"}, "--fill-range ends beyond --depth"},
      {{"--format", "bin", "--fill-range", "0xF0000000:0xF0000010", "a.hex"},
       "--fill-range ends beyond the 256 MiB of a dense image"},
      {{"--format", "bin", "--crc", "crc64", "--crc-at", "0", "a.hex"},
       "the CRC must be one of crc32, crc32c, crc32-mpeg2, crc16-ccitt, crc16-xmodem, crc16-modbus, crc16-arc, "
       "crc16-kermit, not crc64"},
      {{"--format", "bin", "--crc", "crc32", "a.hex"}, "--crc needs --crc-at"},
      {{"--format", "bin", "--crc-at", "0x100", "a.hex"}, "--crc-at needs --crc"},
      {{"--format", "bin", "--crc-big-endian", "a.hex"}, "--crc-big-endian needs --crc"},
      {{"--format", "bin", "--crc-range", "0:0x10", "a.hex"}, "--crc-range needs --crc"},
      {{"--format", "bin", "--crc", "crc32", "--crc-at", "0xFFFFFFFE", "a.hex"},
       "the CRC at --crc-at does not fit below 0x100000000"},
      {{"--format", "bin", "--crc", "crc32", "--crc-at", "0x100000000", "a.hex"},
       "--crc-at must be an address below 0x100000000 (decimal, or hex after 0x), not 0x100000000"},
      {{"--format", "bin", "--crc", "crc16-arc", "--crc-at", "0x20", "--crc-range", "0:0x21", "a.hex"},
       "the CRC's bytes from 0x00000020 to 0x00000021 are inside the --crc-range it covers"},
      {{"--format", "bin", "--crc", "crc32", "--crc-at", "0x10", "--offset", "0x20", "a.hex"},
       "--crc-at is below --offset"},
      {{"--format", "vmem", "--lanes", "1", "a.hex"}, "the number of lanes must be 2 to 256, not 1"},
      {{"--format", "vmem", "--lanes", "257", "a.hex"}, "the number of lanes must be 2 to 256, not 257"},
      {{"--format", "vmem", "--lanes", "2", "--lane-bytes", "4", "a.hex"}, "the lane bytes must be 1 or 2, not 4"},
      {{"--format", "vmem", "--lane-bytes", "2", "a.hex"}, "--lane-bytes needs --lanes or --interleave"},
      {{"--format", "vmem", "--lanes", "2", "-o", "-", "a.hex"}, "--lanes writes a file a lane, not standard output"},
      {{"--format", "vmem", "--lanes", "2", "-"}, "--lanes with standard input needs -o OUT"},
      {{"--format", "vmem", "--lanes", "2", "--interleave", "2", "-o", "x", "a.hex", "b.hex"},
       "--lanes cannot be used with --interleave"},
      {{"--format", "vmem", "--interleave", "2", "a.hex", "b.hex"}, "--interleave needs -o OUT"},
      {{"--format", "vmem", "--interleave", "3", "-o", "x", "a.hex", "b.hex"},
       "--interleave 3 takes as many files, not 2"},
      {{"-m", "1", "--lanes", "2", "a.hex"}, "--lanes needs --format"},
      {{"-m", "1", "--crc-big-endian", "a.hex"}, "--crc-big-endian needs --format"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, 64) << testing::PrintToString(c.args);
    EXPECT_EQ(FirstLine(run.err), "wexal-convert: " + c.message) << testing::PrintToString(c.args);
  }
  for (const char* output : {"a.vmem", "a.bin", "a_0.vmem", "x", "x_0"}) EXPECT_FALSE(Exists(dir.File(output))) << output;
}

const char* const kStepOptions[] = {"--range",      "--fill-range", "--crc",        "--crc-at",    "--crc-range",
                                   "--crc-big-endian", "--lanes", "--lane-bytes", "--interleave"};

// Every step option in --help with an example, in the man page and in the
// completion, whose CRC names are the program's.
TEST(ImageStepsCommandLine, HelpManPageAndCompletionNameEveryStepOption) {
  TempDir dir;
  const CliRun help = RunCli(dir, {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string manPage = ReadBytes(Utf16FromUtf8(WEXAL_SOURCE_DIR "/docs/wexal-convert.1.in"));
  const std::string completion = ReadBytes(Utf16FromUtf8(WEXAL_SOURCE_DIR "/packaging/wexal-convert.bash-completion"));
  for (const std::string option : kStepOptions) {
    EXPECT_TRUE(help.out.find("\n  " + option + " ") != std::string::npos ||
                help.out.find("\n  " + option + "\n") != std::string::npos)
        << option;
    EXPECT_NE(help.out.find(" " + option + " "), help.out.rfind("\n  " + option)) << "no example of " << option;
    std::string escaped;
    for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_TRUE(manPage.find(".B " + escaped + "\n") != std::string::npos ||
                manPage.find(".BR " + escaped + " ") != std::string::npos)
        << option;
    EXPECT_NE(completion.find("\"" + option), std::string::npos) << option;
  }
  EXPECT_NE(completion.find("crc) echo \"crc32 crc32c crc32-mpeg2 crc16-ccitt crc16-xmodem crc16-modbus crc16-arc "
                            "crc16-kermit\""),
            std::string::npos);
  EXPECT_NE(help.out.find("inputs ->\nmerge or interleave -> range -> fill-range -> crc -> offset -> lanes -> words\n"
                          "-> format"),
            std::string::npos);
}

}  // namespace
