// wexal-convert's image steps as a script sees them: --range, --fill-range,
// --crc, --lanes and --interleave; their usage errors, messages and exit
// statuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

// With no newline in the text, find gives npos and substr returns the whole text, so an empty or
// one-line message comes back as it is.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Each row is one run that must stop at its arguments. Only the first line of standard error is
// compared, so whatever the program prints after the message is free to change.
TEST(ImageStepsCommandLine, UsageErrorsAreRefusedBeforeAnythingIsRead) {
  TempDir dir;
  // Both inputs exist and are well formed, so a refusal can't be put down to a missing or broken
  // file.
  WriteBytes(dir.File("a.hex"), HexRecord(0x0010, {1, 2, 3, 4}) + kEndOfFile);
  WriteBytes(dir.File("b.hex"), HexRecord(0x0010, {1, 2, 3, 4}) + kEndOfFile);
  // Many rows sit just past a limit: 0x10000001 is one byte over 256 MiB, and 1 and 257 lanes lie
  // either side of 2 to 256. END is exclusive, so --crc-range 0:0x21 still takes in 0x20, the
  // first byte of a CRC stored there. A crc32 at 0xFFFFFFFE would need bytes up to 0x100000001.
  const struct {
    std::vector<std::string> args;
    // Held without the program's "wexal-convert: " prefix, which the check adds.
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
    // 64 is EX_USAGE of sysexits.h. It keeps a wrong command line apart from an input that fails,
    // which gives 1 in the tests below.
    EXPECT_EQ(run.status, 64) << testing::PrintToString(c.args);
    EXPECT_EQ(FirstLine(run.err), "wexal-convert: " + c.message) << testing::PrintToString(c.args);
  }
  // The names a run would have written: those derived from a.hex for vmem and bin, lane 0 of a
  // split, and the x given to -o. All the rows share one directory, so a single look after the
  // loop covers them all.
  for (const char* output : {"a.vmem", "a.bin", "a_0.vmem", "x", "x_0"}) EXPECT_FALSE(Exists(dir.File(output))) << output;
}

// A step option added to the program belongs here too, or the documentation test below will not
// look for it. Some names begin others, as --crc does --crc-at, so a search for one has to mind
// what follows it.
const char* const kStepOptions[] = {"--range",      "--fill-range", "--crc",        "--crc-at",    "--crc-range",
                                   "--crc-big-endian", "--lanes", "--lane-bytes", "--interleave"};

// Every step option in --help with an example, in the man page and in the
// completion, whose CRC names are the program's.
TEST(ImageStepsCommandLine, HelpManPageAndCompletionNameEveryStepOption) {
  TempDir dir;
  const CliRun help = RunCli(dir, {"--help"});
  ASSERT_EQ(help.status, 0);
  // The man page and completion are read from the source tree, not from an installed copy, so the
  // test needs WEXAL_SOURCE_DIR to be there when it runs.
  const std::string manPage = ReadBytes(Utf16FromUtf8(WEXAL_SOURCE_DIR "/docs/wexal-convert.1.in"));
  const std::string completion = ReadBytes(Utf16FromUtf8(WEXAL_SOURCE_DIR "/packaging/wexal-convert.bash-completion"));
  for (const std::string option : kStepOptions) {
    // An entry starts its line after two spaces. The space or newline required after the name
    // keeps --crc-at from passing as the entry for --crc.
    EXPECT_TRUE(help.out.find("\n  " + option + " ") != std::string::npos ||
                help.out.find("\n  " + option + "\n") != std::string::npos)
        << option;
    EXPECT_NE(help.out.find(" " + option + " "), help.out.rfind("\n  " + option)) << "no example of " << option;
    std::string escaped;
    // The man page source writes a hyphen as \-, so --crc-at is looked for as \-\-crc\-at.
    for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    // An option that stands alone is set with .B and ends its line; one with an argument is set
    // with .BR and is followed by a space. Either ending also stops a longer option from matching
    // a shorter one.
    EXPECT_TRUE(manPage.find(".B " + escaped + "\n") != std::string::npos ||
                manPage.find(".BR " + escaped + " ") != std::string::npos)
        << option;
    EXPECT_NE(completion.find("\"" + option), std::string::npos) << option;
  }
  // The names and their order are those of the message that refuses crc64 above. A new CRC has to
  // be added in both places.
  EXPECT_NE(completion.find("crc) echo \"crc32 crc32c crc32-mpeg2 crc16-ccitt crc16-xmodem crc16-modbus crc16-arc "
                            "crc16-kermit\""),
            std::string::npos);
  // The text is matched with its line breaks, so wrapping this part of the help anew fails the
  // test even if the order of the steps is unchanged.
  EXPECT_NE(help.out.find("inputs ->\nmerge or interleave -> range -> fill-range -> crc -> offset -> lanes -> words\n"
                          "-> format"),
            std::string::npos);
}

// Sections with gaps between them, two starting off any lane boundary, one
// across a 64 KiB boundary.
std::string Fixture() {
  // Within each of these two sections no value repeats: long32 climbs by 3 from 0x40 to 0x9D and
  // across by 1 from 0x90 to 0xA7. A byte put in the wrong lane or at the wrong address therefore
  // shows up in the comparison.
  std::vector<std::uint8_t> long32(32), across(24);
  for (size_t i = 0; i < long32.size(); ++i) long32[i] = static_cast<std::uint8_t>(0x40 + i * 3);
  for (size_t i = 0; i < across.size(); ++i) across[i] = static_cast<std::uint8_t>(0x90 + i);
  // The sections cover 0x05-0x07, 0x11-0x14, 0x100-0x11F, 0x1001-0x1007 and 0xFFF4-0x1000B. The
  // last has twelve bytes on each side of 0x10000. Expected values elsewhere lean on these ends:
  // fills start at 5, the lowest byte, and a CRC at 0x10010 lies just clear of the highest.
  return HexRecord(0x0005, {0x11, 0x22, 0x33}) + HexRecord(0x0011, {0xA1, 0xA2, 0xA3, 0xA4}) +
         HexRecord(0x0100, long32) + HexRecord(0x1001, {1, 2, 3, 4, 5, 6, 7}) + HexRecord(0xFFF4, across) +
         kEndOfFile;
}

// The bytes of an Intel HEX file as srec_cat writes them after filters:
// one text for the same bytes, whoever wrote the file.
std::string SrecCatHex(const TempDir& dir, const std::string& inputs) {
  // The inputs go in unquoted because they carry srec_cat's own options and filters. With 2>&1 its
  // complaints land in run.out, where the failure message below can show them.
  const ShellRun run = Shell("cd " + Quoted(dir.Path().string()) + " && srec_cat " + inputs + " -o - -intel 2>&1");
  // EXPECT and not ASSERT, since gtest's fatal assertions return without a value and so can't be
  // used in a function that returns a string.
  EXPECT_EQ(run.status, 0) << inputs << "\n" << run.out;
  return run.out;
}

// Each step beside the srec_cat filter that does the same job. srec_cat's
// CRC names are not the catalogue's: -crc32-l-e and -crc32-b-e are
// CRC-32/ISO-HDLC (our crc32); -crc16-b-e is an augmented CCITT CRC by
// default, CRC-16/XMODEM with -xmodem (our crc16-xmodem) and CRC-16/IBM-3740
// with -broken (our crc16-ccitt). -split counts lanes from the address, as
// we do.
TEST(ImageStepsCommandLine, EachStepGivesTheBytesOfSrecCatsFilter) {
  if (!HaveProgram("srec_cat")) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), Fixture());
  // For -split the numbers are lanes times lane bytes, lane times lane bytes, and lane bytes: lane
  // 1 of 2 with 2 bytes each is -split 4 2 2. Where holes must stay holes, srec_cat fills from 5
  // to the CRC's address, computes the CRC, crops to the CRC's own bytes and joins them to the
  // unfilled file. Our single run has to give the same result.
  const struct {
    std::vector<std::string> args;  // after --format ihex, then -o out.hex fw.hex
    std::string output;             // ours, of those written
    std::string filters;            // srec_cat's, on fw.hex
  } cases[] = {
      {{"--range", "0x10:0x110"}, "out.hex", "fw.hex -intel -crop 0x10 0x110"},
      {{"--range", "0x12:0x10004"}, "out.hex", "fw.hex -intel -crop 0x12 0x10004"},
      {{"--fill", "0xFF", "--fill-range", "0:0x1010"}, "out.hex", "fw.hex -intel -fill 0xFF 0 0x1010"},
      {{"--fill-range", "0x10:0x20"}, "out.hex", "fw.hex -intel -fill 0 0x10 0x20"},
      {{"--fill", "0xFF", "--fill-range", "0:0x20000", "--crc", "crc32", "--crc-at", "0x1FFFC"}, "out.hex",
       "fw.hex -intel -fill 0xFF 0 0x1FFFC -crc32-l-e 0x1FFFC"},
      {{"--fill", "0xFF", "--fill-range", "0:0x20000", "--crc", "crc32", "--crc-at", "0x1FFFC", "--crc-big-endian"},
       "out.hex", "fw.hex -intel -fill 0xFF 0 0x1FFFC -crc32-b-e 0x1FFFC"},
      // Holes count as the fill byte, and stay holes.
      {{"--fill", "0xFF", "--crc", "crc32", "--crc-at", "0x20000"}, "out.hex",
       "fw.hex -intel -fill 0xFF 5 0x20000 -crc32-l-e 0x20000 -crop 0x20000 0x20004 fw.hex -intel"},
      {{"--crc", "crc16-xmodem", "--crc-at", "0x10010", "--crc-big-endian"}, "out.hex",
       "fw.hex -intel -fill 0 5 0x10010 -crc16-b-e 0x10010 -xmodem -crop 0x10010 0x10012 fw.hex -intel"},
      {{"--crc", "crc16-ccitt", "--crc-at", "0x10010", "--crc-big-endian"}, "out.hex",
       "fw.hex -intel -fill 0 5 0x10010 -crc16-b-e 0x10010 -broken -crop 0x10010 0x10012 fw.hex -intel"},
      {{"--lanes", "2"}, "out_0.hex", "fw.hex -intel -split 2 0 1"},
      {{"--lanes", "2"}, "out_1.hex", "fw.hex -intel -split 2 1 1"},
      {{"--lanes", "4"}, "out_1.hex", "fw.hex -intel -split 4 1 1"},
      {{"--lanes", "4"}, "out_3.hex", "fw.hex -intel -split 4 3 1"},
      {{"--lanes", "2", "--lane-bytes", "2"}, "out_0.hex", "fw.hex -intel -split 4 0 2"},
      {{"--lanes", "2", "--lane-bytes", "2"}, "out_1.hex", "fw.hex -intel -split 4 2 2"},
      {{"--lanes", "2", "--offset", "0x100", "--range", "0x100:0x100000000"}, "out_1.hex",
       "fw.hex -intel -crop 0x100 0x100000000 -offset -0x100 -split 2 1 1"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--format", "ihex"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", "out.hex", "fw.hex"});
    const CliRun run = RunCli(dir, args);
    // Fatal, because out.hex and the lane files of an earlier row are still in the directory and
    // would be compared in place of this row's output.
    ASSERT_EQ(run.status, 0) << testing::PrintToString(args) << run.err;
    // Both sides are written out by srec_cat, so differences in record length or line ends between
    // the two programs don't count, only bytes and addresses.
    EXPECT_EQ(SrecCatHex(dir, c.output + " -intel"), SrecCatHex(dir, c.filters)) << testing::PrintToString(args);
  }
}

// The lanes written in a sparse format, joined again: the same bytes, gaps
// and all, at the same addresses.
TEST(ImageStepsCommandLine, SplitThenInterleaveGivesBackTheSameBytes) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), Fixture());
  // The reference comes from the same writer with no step applied, so the joined file can be
  // compared as text, records and all.
  ASSERT_EQ(RunCli(dir, {"--format", "ihex", "-o", "plain.hex", "fw.hex"}).status, 0);
  const struct {
    std::vector<std::string> args;
    // The files the split writes, in lane order. Their number is also the argument of
    // --interleave, so it must agree with --lanes.
    std::vector<std::string> lanes;
  } cases[] = {
      {{"--lanes", "2"}, {"rom_0.hex", "rom_1.hex"}},
      {{"--lanes", "3"}, {"rom_0.hex", "rom_1.hex", "rom_2.hex"}},
      {{"--lanes", "2", "--lane-bytes", "2"}, {"rom_0.hex", "rom_1.hex"}},
      {{"--lanes", "4", "--lane-bytes", "2"}, {"rom_0.hex", "rom_1.hex", "rom_2.hex", "rom_3.hex"}},
  };
  for (const auto& c : cases) {
    // With two lanes, the byte at 0x11 goes to lane 1 at address 8, and joining puts it at 8 * 2 +
    // 1 = 0x11. With two lanes of two bytes, a group is four bytes: 0x11 is byte 1 of group 4, so
    // it goes to lane 0 at 4 * 2 + 1 = 9.
    std::vector<std::string> split = {"--format", "ihex", "-o", "rom.hex", "fw.hex"};
    split.insert(split.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(RunCli(dir, split).status, 0) << testing::PrintToString(split);
    std::vector<std::string> join = {"--format", "ihex", "-o", "joined.hex", "--interleave",
                                     std::to_string(c.lanes.size())};
    // More than two arguments means the row gives --lane-bytes, which the join must repeat to undo
    // the split. The value is fixed at 2 here, so a row with another value needs this line
    // changed.
    if (c.args.size() > 2) join.insert(join.end(), {"--lane-bytes", "2"});
    // The order of the files tells the join which lane each one is.
    join.insert(join.end(), c.lanes.begin(), c.lanes.end());
    const CliRun run = RunCli(dir, join);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(join) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("joined.hex")), ReadBytes(dir.File("plain.hex"))) << testing::PrintToString(split);
  }
  // With an offset: the lanes from it; joined, the bytes back at their
  // addresses, which the writer then counts from the offset as always.
  ASSERT_EQ(RunCli(dir, {"--format", "ihex", "--offset", "5", "--lanes", "2", "-o", "rom.hex", "fw.hex"}).status, 0);
  ASSERT_EQ(RunCli(dir, {"--format", "ihex", "--offset", "5", "--interleave", "2", "-o", "joined.hex", "rom_0.hex",
                         "rom_1.hex"})
                .status,
            0);
  // The reference takes the same offset, or its records would carry addresses 5 higher than those
  // of the joined file.
  ASSERT_EQ(RunCli(dir, {"--format", "ihex", "--offset", "5", "-o", "plain5.hex", "fw.hex"}).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("joined.hex")), ReadBytes(dir.File("plain5.hex")));
}

// Dense lanes hold the fill byte in the gaps; joined, the gaps come back
// filled.
TEST(ImageStepsCommandLine, DenseLanesBringTheFillByteBackInTheGaps) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), HexRecord(0x0001, {1, 2, 3}) + HexRecord(0x0008, {8, 9}) + kEndOfFile);
  ASSERT_EQ(RunCli(dir, {"--format", "bin", "--width", "8", "--fill", "0xEE", "--lanes", "2", "-o", "rom.bin", "fw.hex"}).status, 0);
  // The image from 0 to 9 is EE 01 02 03 EE EE EE EE 08 09. Lane 0 takes the even addresses and
  // lane 1 the odd ones, so the fill byte at address 0 opens lane 0 although no input sets it.
  EXPECT_EQ(ReadBytes(dir.File("rom_0.bin")), std::string("\xEE\x02\xEE\xEE\x08", 5));
  EXPECT_EQ(ReadBytes(dir.File("rom_1.bin")), std::string("\x01\x03\xEE\xEE\x09", 5));
}

// Checks three things for each row: the report is all there is on standard error, its range ends
// at the last byte covered, and the stored bytes have the right order.
TEST(ImageStepsCommandLine, TheCrcIsReportedOnStandardErrorInOneLine) {
  TempDir dir;
  // The digits 1 to 9 are the customary check input for CRCs, so the expected values are the
  // well-known check values of each algorithm and don't come from the program under test.
  WriteBytes(dir.File("fw.hex"), LinearBase(0x0800) + HexRecord(0x0000, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}) +
                                     kEndOfFile);
  const struct {
    std::vector<std::string> args;
    std::string line;
    // What follows the nine digits in the file. The CRC is stored low byte first unless
    // --crc-big-endian is given. In the crc32c row it starts at 0x0800000C, so three zero fill
    // bytes from 0x08000009 come first; they would end a plain literal at once, hence the explicit
    // length of 7.
    std::string stored;
  } cases[] = {
      {{"--crc", "crc32", "--crc-at", "0x08000009"},
       "fw.hex: crc32 0xCBF43926 over 0x08000000..0x08000008 stored at 0x08000009\n", "\x26\x39\xF4\xCB"},
      {{"--crc", "crc32", "--crc-at", "0x08000009", "--crc-big-endian"},
       "fw.hex: crc32 0xCBF43926 over 0x08000000..0x08000008 stored at 0x08000009\n", "\xCB\xF4\x39\x26"},
      {{"--crc", "crc16-kermit", "--crc-at", "0x08000009"},
       "fw.hex: crc16-kermit 0x2189 over 0x08000000..0x08000008 stored at 0x08000009\n", "\x89\x21"},
      {{"--crc", "crc32c", "--crc-at", "0x0800000C", "--crc-range", "0x08000000:0x08000009"},
       "fw.hex: crc32c 0xE3069283 over 0x08000000..0x08000008 stored at 0x0800000C\n",
       std::string("\x00\x00\x00\x83\x92\x06\xE3", 7)},
  };
  for (const auto& c : cases) {
    // The offset makes 0x08000000 the first byte of the file. Counted from 0, the dense image
    // would begin with 128 MiB of fill.
    std::vector<std::string> args = {"--format", "bin", "--width", "8", "--offset", "0x08000000", "-o", "crc.bin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("fw.hex");
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(args);
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(ReadBytes(dir.File("crc.bin")), "123456789" + c.stored) << testing::PrintToString(args);
  }
}

// Covers the two ways a CRC can fail on the image itself: its place is taken by input bytes, or
// there is nothing for it to cover. Neither can be told from the arguments alone, so these runs
// end with 1 and not with 64.
TEST(ImageStepsCommandLine, ACrcOntoBytesAnInputSetsStopsTheFileAndWritesNothing) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), HexRecord(0x0100, {1, 2, 3, 4, 5, 6, 7, 8}) + kEndOfFile);
  // fw.bin is the default output for fw.hex in this format. Its old content must outlast every
  // refused run.
  WriteBytes(dir.File("fw.bin"), "older");
  // The input sets 0x100 to 0x107. A crc32 at 0x106 meets it at its first byte, and a crc16 at
  // 0x107 with one byte. A CRC at 0x10 has only a hole below it, and the range 0x200:0x300 has
  // cropped every byte away before the CRC is computed.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--crc", "crc32", "--crc-at", "0x106"},
       "fw.hex: the crc32 at 0x00000106 would overwrite byte 0x00000106, which an input sets\n"},
      {{"--crc", "crc16-arc", "--crc-at", "0x107", "--crc-range", "0x100:0x106"},
       "fw.hex: the crc16-arc at 0x00000107 would overwrite byte 0x00000107, which an input sets\n"},
      {{"--crc", "crc32", "--crc-at", "0x10"}, "fw.hex: no byte below the crc32 at 0x00000010 for it to cover\n"},
      {{"--range", "0x200:0x300", "--crc", "crc32", "--crc-at", "0x300"},
       "fw.hex: no byte below the crc32 at 0x00000300 for it to cover\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--format", "bin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("fw.hex");
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.status, 1) << testing::PrintToString(args);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(ReadBytes(dir.File("fw.bin")), "older");
  }
  // Filled bytes give way.
  const CliRun filled = RunCli(dir, {"--format", "bin", "--fill-range", "0x100:0x110", "--crc", "crc32", "--crc-at",
                                     "0x10C", "fw.hex"});
  EXPECT_EQ(filled.status, 0) << filled.err;
  // The dense file counts from address 0, not from the first byte set, and the last byte is at
  // 0x10F: 0x110 bytes.
  EXPECT_EQ(ReadBytes(dir.File("fw.bin")).size(), 0x110U);
}

// A range crops away the bytes the image has no place for before they are
// refused; the bytes it keeps are checked as reading checks them.
TEST(ImageStepsCommandLine, ARangeCropsBeforeTheOffsetAndDepthAreChecked) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), HexRecord(0x0000, {1, 2, 3, 4}) + HexRecord(0x0100, {5, 6, 7, 8}) + kEndOfFile);
  // The range starts at the offset, so the bytes at 0 to 3, which the offset would have refused,
  // are gone by the time it is checked.
  const CliRun kept = RunCli(dir, {"--format", "bin", "--width", "8", "--offset", "0x100", "--range", "0x100:0x200", "-o", "-",
                                   "fw.hex"});
  EXPECT_EQ(kept.status, 0) << kept.err;
  // Four bytes and no more: the range's END of 0x200 crops but does not pad the image up to it.
  EXPECT_EQ(kept.out, "\x05\x06\x07\x08");
  // This range keeps bytes 0 to 3, so the offset refuses them. The check now works on the image
  // after cropping, and the message names an address but no line of the file.
  const CliRun below = RunCli(dir, {"--format", "bin", "--offset", "0x100", "--range", "0:0x200", "fw.hex"});
  EXPECT_EQ(below.status, 1);
  EXPECT_EQ(below.err, "fw.hex: byte 0x00000000 is below the offset 0x00000100\n");
  // Bytes 0 to 3 fit in 64 words, so the refusal names the first byte of the second section.
  const CliRun beyond = RunCli(dir, {"--format", "bin", "--depth", "0x40", "--range", "0:0x200", "fw.hex"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.err, "fw.hex: byte 0x00000100 is beyond the depth of 64 words\n");
  // Of the runs so far, one wrote to standard output and two were refused, so the default output
  // must not exist at all.
  EXPECT_FALSE(Exists(dir.File("fw.bin")));
  // Without a range, reading names the line.
  const CliRun read = RunCli(dir, {"--format", "bin", "--offset", "0x100", "--lanes", "2", "fw.hex"});
  EXPECT_EQ(read.status, 1);
  // Column 10 is where the first data byte stands in a record: the colon, two digits of count,
  // four of address and two of type come before it.
  EXPECT_EQ(read.err, "fw.hex:1:10: byte 0x00000000 is below the offset 0x00000100\n");
}

// Each lane's records address as much as one image's: the image split
// into N lanes may reach N times as far (here S1 records, of 16-bit
// addresses, for 252 bytes a record).
TEST(ImageStepsCommandLine, LanesReachAsFarAsEveryLanesRecordsTogether) {
  TempDir dir;
  // The type 4 record sets the upper 16 address bits to 1, so the two data bytes lie at 0x1FFFE
  // and 0x1FFFF, the last addresses that two lanes of 16-bit records can hold.
  WriteBytes(dir.File("fw.hex"), HexRecord(0x0000, {0x00, 0x01}, 0x04) + HexRecord(0xFFFE, {0xA1, 0xA2}) + kEndOfFile);
  // An S-record's count byte is 255 at most and counts address, data and checksum. 252 data bytes
  // and one checksum leave two for the address, which rules out the records with longer addresses.
  const CliRun split = RunCli(dir, {"--format", "srec", "--record-bytes", "252", "--lanes", "2", "-o", "rom.s19",
                                    "fw.hex"});
  EXPECT_EQ(split.status, 0) << split.err;
  // 0x1FFFE goes to lane 0 at 0xFFFF, 0x1FFFF to lane 1.
  EXPECT_EQ(ReadBytes(dir.File("rom_0.s19")), "S0030000FC\r\nS104FFFFA15C\r\nS5030001FB\r\nS9030000FC\r\n");
  // Both lanes hold their byte at 0xFFFF. The checksum is the complement of the sum's low byte: 04
  // + FF + FF + A2 is 0x2A4, which gives 5B.
  EXPECT_EQ(ReadBytes(dir.File("rom_1.s19")), "S0030000FC\r\nS104FFFFA25B\r\nS5030001FB\r\nS9030000FC\r\n");
  // One byte further: 0x20000 would be lane 0's address 0x10000, which needs 17 bits.
  WriteBytes(dir.File("far.hex"), HexRecord(0x0000, {0x00, 0x02}, 0x04) + HexRecord(0x0000, {0xA1}) + kEndOfFile);
  const CliRun far = RunCli(dir, {"--format", "srec", "--record-bytes", "252", "--lanes", "2", "-o", "rom.s19",
                                  "far.hex"});
  EXPECT_EQ(far.status, 1);
  EXPECT_EQ(far.err, "far.hex:2:10: byte 0x00020000 is beyond 0x0001FFFF, the last address the output's records can hold\n");
}

// A depth of 5 one-byte words holds two and a half groups of --lane-bytes 2:
// a lane's byte past its depth is refused, though the image as a whole (4
// lanes of 5 bytes from the offset) has room for its address.
TEST(ImageStepsCommandLine, ABytePastItsLanesDepthIsRefused) {
  TempDir dir;
  WriteBytes(dir.File("fits.bin"), ".\r");  // offset 2 + 14: lane 3's bytes 2 and 3
  WriteBytes(dir.File("past.bin"), ".\r\n+");  // and lane 0's bytes 4 and 5
  // --binary-at and its address stand last so that the file name added to each copy comes straight
  // after them.
  const std::vector<std::string> options = {"--format", "lattice", "--width", "8", "--offset", "2", "--depth", "5",
                                            "--lanes", "4", "--lane-bytes", "2", "-o", "rom.mem", "--binary-at", "16"};
  std::vector<std::string> fits = options;
  fits.push_back("fits.bin");
  const CliRun kept = RunCli(dir, fits);
  EXPECT_EQ(kept.status, 0) << kept.err;
  // From the offset, the bytes at 16 and 17 are numbers 14 and 15. Groups are 4 * 2 = 8 bytes, so
  // they are bytes 6 and 7 of group 1: lane 3, words 2 and 3. The other words up to the depth are
  // written as zero.
  EXPECT_EQ(ReadBytes(dir.File("rom_3.mem")), "#Format=Hex\r\n#Depth=5\r\n#Width=8\r\n#AddrRadix=3\r\n#DataRadix=3\r\n"
                                                "#Data\r\n00\r\n00\r\n2E\r\n0D\r\n00\r\n");
  std::vector<std::string> past = options;
  past.push_back("past.bin");
  // The run that fits has just written all four lanes, so the marker has to be put in place after
  // it and before the run that must leave it alone.
  WriteBytes(dir.File("rom_0.mem"), "older");
  const CliRun refused = RunCli(dir, past);
  EXPECT_EQ(refused.status, 1);
  // Byte 0x12 is number 16 from the offset, which is lane 0's word 4, the last of five. Byte 0x13
  // would be word 5.
  EXPECT_EQ(refused.err, "past.bin: byte 0x00000013 is beyond the depth of 5 words of lane 0\n");
  EXPECT_EQ(ReadBytes(dir.File("rom_0.mem")), "older");
}

// The steps on standard input and output, and the lanes of standard input.
TEST(ImageStepsCommandLine, StepsWorkOnTheStandardStreams) {
  TempDir dir;
  const std::string input = HexRecord(0x0000, {1, 2, 3, 4}) + kEndOfFile;
  // With no -o, input from "-" goes to standard output. The range keeps addresses 1 and 2, but the
  // image still counts from 0, so a zero fill byte comes first.
  const CliRun run = RunCli(dir, {"--format", "bin", "--width", "8", "--range", "1:3", "-"}, input);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string("\x00\x02\x03", 3));
  // Standard input gives no name to derive the lane files from, so -o supplies it: rom.bin becomes
  // rom_0.bin and rom_1.bin.
  const CliRun lanes = RunCli(dir, {"--format", "bin", "--width", "8", "--lanes", "2", "-o", "rom.bin", "-"}, input);
  EXPECT_EQ(lanes.status, 0) << lanes.err;
  EXPECT_EQ(ReadBytes(dir.File("rom_0.bin")), std::string("\x01\x03"));
  EXPECT_EQ(ReadBytes(dir.File("rom_1.bin")), std::string("\x02\x04"));
  const CliRun crc = RunCli(dir, {"--format", "bin", "--crc", "crc16-arc", "--crc-at", "4", "-"}, input);
  // 26 characters reach just past the CRC's name. The point here is the name given to an input
  // without a file; the value itself is not checked.
  EXPECT_EQ(crc.err.substr(0, 26), "standard input: crc16-arc ");
}

// Tried against each input in turn, since a check on the first file alone would let the second be
// overwritten. The status is 2, unlike the 64 and 1 above, and the wording of the message is left
// open.
TEST(ImageStepsCommandLine, AnOutputThatIsAnInputIsRefused) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), HexRecord(0x0000, {1, 2}) + kEndOfFile);
  WriteBytes(dir.File("b.hex"), HexRecord(0x0000, {3, 4}) + kEndOfFile);
  for (const std::string output : {"a.hex", "b.hex"}) {
    const CliRun run = RunCli(dir, {"--format", "ihex", "--interleave", "2", "-o", output, "a.hex", "b.hex"});
    EXPECT_EQ(run.status, 2) << output;
    EXPECT_NE(run.err, "");
  }
  // Compared after both runs, so that neither run may have changed either file.
  EXPECT_EQ(ReadBytes(dir.File("a.hex")), HexRecord(0x0000, {1, 2}) + kEndOfFile);
  EXPECT_EQ(ReadBytes(dir.File("b.hex")), HexRecord(0x0000, {3, 4}) + kEndOfFile);
}

// The read-me's worked examples, as written there, on the example file.
TEST(ImageStepsCommandLine, TheReadMeExamplesRunAsWritten) {
  TempDir dir;
  // The read-me's commands name examples/blink.hex, so the same relative path is set up in the
  // temporary directory, which also takes the outputs.
  std::filesystem::create_directory(dir.Path() / "examples");
  WriteBytes(dir.File("examples/blink.hex"), ReadBytes(Utf16FromUtf8(WEXAL_SOURCE_DIR "/examples/blink.hex")));
  const std::string readMe = ReadBytes(Utf16FromUtf8(WEXAL_SOURCE_DIR "/README.md"));
  const CliRun crc = RunCli(dir, {"--format", "bin", "--fill", "0xFF", "--fill-range", "0:0x400", "--crc", "crc32",
                                  "--crc-at", "0x3FC", "-o", "blink-flash.bin", "examples/blink.hex"});
  ASSERT_EQ(crc.status, 0) << crc.err;
  // The read-me shows output in blocks indented by four spaces. The report is matched with the
  // newline it ends with, so a change of wording in the program has to be made in the read-me as
  // well.
  EXPECT_NE(readMe.find("    " + crc.err), std::string::npos) << crc.err;
  // The fill ends at 0x400, and the CRC at 0x3FC takes the last four of those 1024 bytes.
  EXPECT_EQ(ReadBytes(dir.File("blink-flash.bin")).size(), 1024U);
  const CliRun split = RunCli(dir, {"--format", "ihex", "--lanes", "2", "-o", "rom.hex", "examples/blink.hex"});
  ASSERT_EQ(split.status, 0) << split.err;
  // Rebuilds the file as the read-me prints it, with carriage returns dropped and four spaces
  // after each newline. The final newline gets them too, so the line after the listing must also
  // be indented.
  std::string shown;
  for (const char c : ReadBytes(dir.File("rom_0.hex"))) {
    if (c == '\n') shown += "\n    ";
    if (c != '\r' && c != '\n') shown += c;
  }
  EXPECT_NE(readMe.find("$ cat rom_0.hex\n    " + shown), std::string::npos) << shown;
  const CliRun join = RunCli(dir, {"--format", "ihex", "--interleave", "2", "-o", "joined.hex", "rom_0.hex", "rom_1.hex"});
  ASSERT_EQ(join.status, 0) << join.err;
  ASSERT_EQ(RunCli(dir, {"--format", "ihex", "-o", "plain.hex", "examples/blink.hex"}).status, 0);
  EXPECT_EQ(ReadBytes(dir.File("joined.hex")), ReadBytes(dir.File("plain.hex")));
  // The checks above don't need srec_cat, so its absence leaves out only this comparison and does
  // not skip the test.
  if (HaveProgram("srec_cat")) {
    // srec_cat fills up to the CRC's address and then adds the four bytes itself. The pipeline's
    // status is that of cmp, which is 0 only if the two files are the same.
    const ShellRun same = Shell("cd " + Quoted(dir.Path().string()) +
                                " && srec_cat examples/blink.hex -intel -fill 0xFF 0 0x3FC -crc32-l-e 0x3FC -o - -binary"
                                " | cmp - blink-flash.bin");
    EXPECT_EQ(same.status, 0) << same.out;
  }
}

// Dense lanes joined again from the binary files themselves: the bytes
// back in place, the gaps filled.
TEST(ImageStepsCommandLine, BinaryLanesJoinBackWithTheGapsFilled) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), HexRecord(0x0001, {1, 2, 3}) + HexRecord(0x0008, {8, 9}) + kEndOfFile);
  ASSERT_EQ(RunCli(dir, {"--format", "bin", "--width", "8", "--fill", "0xEE", "--lanes", "2", "-o", "rom.bin", "fw.hex"})
                .status,
            0);
  // Raw binary files carry no addresses, so each gets its own --binary-at. The address is one
  // within the lane, which is why both start at 0.
  const CliRun join = RunCli(dir, {"--format", "bin", "--width", "8", "--interleave", "2", "-o", "-", "--binary-at", "0",
                                   "rom_0.bin", "--binary-at", "0", "rom_1.bin"});
  EXPECT_EQ(join.status, 0) << join.err;
  // The gaps hold 0xEE although the join has no --fill: in the lane files the fill bytes are
  // ordinary data, no longer to be told from bytes the input set.
  EXPECT_EQ(join.out, std::string("\xEE\x01\x02\x03\xEE\xEE\xEE\xEE\x08\x09", 10));
}

// The steps take the merged image: one CRC over both inputs.
TEST(ImageStepsCommandLine, TheStepsTakeTheMergedImage) {
  // The digits 1 to 9 split over two files, so the well-known check value comes out only if the
  // CRC runs across the seam at address 4.
  TempDir dir;
  WriteBytes(dir.File("boot.hex"), HexRecord(0x0000, {'1', '2', '3', '4'}) + kEndOfFile);
  WriteBytes(dir.File("app.hex"), HexRecord(0x0004, {'5', '6', '7', '8', '9'}) + kEndOfFile);
  const CliRun run = RunCli(dir, {"--format", "bin", "--width", "8", "--merge", "-o", "fw.bin", "--crc", "crc32",
                                  "--crc-at", "9", "boot.hex", "app.hex"});
  EXPECT_EQ(run.status, 0) << run.err;
  // With several inputs merged, the report goes under the output's name, where a single input is
  // reported under its own.
  EXPECT_EQ(run.err, "fw.bin: crc32 0xCBF43926 over 0x00000000..0x00000008 stored at 0x00000009\n");
  EXPECT_EQ(ReadBytes(dir.File("fw.bin")), "123456789\x26\x39\xF4\xCB");
}

}  // namespace
