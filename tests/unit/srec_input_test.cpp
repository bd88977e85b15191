// S-records as memory-image input: every record checked as --strict checks
// Intel HEX, the data at 16-, 24- and 32-bit addresses, the record count and
// the end record checked; and S-records written by srec_cat and objcopy from
// Intel HEX files give the very image the Intel HEX gives.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string kHeader = SRecord('0', 0, {'h', 'i'});
const std::string kEnd = SRecord('9', 0, {});

ImageOptions Vmem8() { return ImageOf(ImageFormat::vmem, 8); }

TEST(SRecordInput, DataRecordsOfEveryAddressLength) {
  const struct {
    const char* what;
    std::string input;
    std::string output;
    std::vector<std::string> problems;
  } cases[] = {
      {"S1 records with a header and an end", kHeader + SRecord('1', 0x1234, {1, 2}) + kEnd, "@1234 01 02\r\n", {}},
      {"S2 at 24 bits, S8 end", SRecord('2', 0x123456, {3}) + SRecord('8', 0, {}), "@123456 03\r\n", {}},
      {"S3 at 32 bits, S7 end with a start address", SRecord('3', 0xFFFFFFFE, {4, 5}) + SRecord('7', 0x100, {}),
       "@FFFFFFFE 04 05\r\n", {}},
      {"kinds mixed, in any order", SRecord('3', 0x00010000, {7}) + SRecord('1', 0x0000, {6}) + kEnd,
       "@00000 06\r\n@10000 07\r\n", {}},
      {"an S5 count of the data records", SRecord('1', 0, {1}) + SRecord('1', 1, {2}) + SRecord('5', 2, {}) + kEnd,
       "@0000 01 02\r\n", {}},
      {"an S6 count at 24 bits", SRecord('1', 0, {1}) + SRecord('6', 1, {}) + kEnd, "@0000 01\r\n", {}},
      {"a data record without data is counted", SRecord('1', 0, {}) + SRecord('1', 5, {1}) + SRecord('5', 2, {}) + kEnd,
       "@0005 01\r\n", {}},
      {"lower-case digits and blank lines", "\r\nS1040000aa51\r\n\n" + kEnd,
       "@0000 AA\r\n", {}},
      {"blank lines after the end", SRecord('1', 0, {1}) + kEnd + "\r\n\r\n", "@0000 01\r\n", {}},
      {"no end record: a warning", SRecord('1', 0, {1}), "@0000 01\r\n", {"2: warning: no end-of-file record"}},
  };
  for (const auto& c : cases) {
    const Imaged imaged = ConvertToImageBytes(Vmem8(), c.input);
    EXPECT_TRUE(imaged.converted) << c.what << ": " << imaged.Error();
    EXPECT_EQ(imaged.output.value_or("(none)"), c.output) << c.what;
    EXPECT_EQ(imaged.problems, c.problems) << c.what;
  }
}

TEST(SRecordInput, EveryRecordIsCheckedAndTheFirstProblemStopsTheFile) {
  const std::string good = SRecord('1', 0x0010, {1, 2, 3});  // S1060010010203E3
  const struct {
    const char* what;
    std::string input;
    std::string error;  // "LINE:COLUMN: text"
  } cases[] = {
      {"a wrong checksum", "S1060010010203E4\r\n" + kEnd, "1:15: checksum mismatch (expected E3)"},
      {"not a hex digit", "S1060010010G03E3\r\n" + kEnd, "1:12: not a hex digit"},
      {"a count longer than the record", "S1070010010203E3\r\n" + kEnd, "1:3: byte count does not match the record length"},
      {"an odd number of digits", "S1060010010203E\r\n" + kEnd, "1:3: byte count does not match the record length"},
      {"too short for its address", "S10300FC\r\n" + kEnd, "1:9: record too short"},
      {"too short for a type", "S\r\n", "1:2: record too short"},
      {"S4 does not exist", "S4030000FC\r\n", "1:2: unknown record type S4"},
      {"a letter for a type", "SX030000FC\r\n", "1:2: unknown record type SX"},
      {"a line that is not a record", good + "junk\r\n" + kEnd, "2:1: record does not start with 'S'"},
      {"a record after the end", good + kEnd + good, "3:1: record after the end record"},
      {"an S5 count that is not the records read", good + SRecord('5', 2, {}) + kEnd,
       "2:5: record count 2 does not match the 1 data records before it"},
      {"a byte set twice with another value", good + SRecord('1', 0x0012, {9}) + kEnd,
       "2:9: byte 0x00000012 already set to 03 by line 1"},
      {"S3 data beyond the depth, column of the byte", SRecord('3', 0x0000001E, {1, 2, 3}) + kEnd,
       "1:17: byte 0x00000020 is beyond the depth of 32 words"},
      {"a line past the longest record", "S1" + std::string(514, '0') + "\r\n", "1:3: byte count does not match the record length"},
  };
  for (const auto& c : cases) {
    ImageOptions options = Vmem8();
    options.layout.depth = 32;
    const Imaged imaged = ConvertToImageBytes(options, c.input);
    EXPECT_FALSE(imaged.converted) << c.what;
    EXPECT_EQ(imaged.Error(), c.error) << c.what;
    EXPECT_FALSE(imaged.output) << c.what << ": no output for an input with a problem";
  }
}

TEST(SRecordInput, AFileOfNeitherFormatIsRefusedSayingWhichAreRead) {
  const Imaged imaged = ConvertToImageBytes(Vmem8(), "\r\n@0000 01\r\n");
  EXPECT_EQ(imaged.Error(), "2:1: neither Intel HEX (':') nor Motorola S-records ('S'): the two formats read");
}

// Intel HEX fixtures: the example, and one across 64 KiB with an odd start
// and gaps.
std::vector<std::string> Fixtures() {
  return {ReadBytes(Utf16FromUtf8(WEXAL_EXAMPLES_DIR "/blink.hex")),
          HexRecord(0xFFF9, {1, 2, 3, 4, 5, 6, 7}) + LinearBase(0x0001) + HexRecord(0x0000, {8, 9, 10, 11}) +
              HexRecord(0x0006, {12, 13, 14}) + LinearBase(0x0300) + HexRecord(0x1234, {0xAA}) + kEndOfFile};
}

TEST(SRecordInput, SRecordsOfSrecCatAndObjcopyGiveTheImageOfTheirIntelHex) {
  if (!HaveProgram("srec_cat") || !HaveProgram("objcopy")) GTEST_SKIP() << "needs srec_cat and objcopy";
  for (const std::string& fixture : Fixtures()) {
    TempDir dir;
    WriteBytes(dir.File("fw.hex"), fixture);
    const std::string in = "cd " + Quoted(dir.Path().string()) + " && ";
    // srec_cat writes no end record for an input without a start address:
    // it is given one, which the image ignores.
    ASSERT_EQ(Shell(in + "srec_cat fw.hex -intel -execution-start-address 0 -o srec_cat.srec").status, 0);
    ASSERT_EQ(
        Shell(in + "srec_cat fw.hex -intel -execution-start-address 0 -o srec_cat3.srec -address-length=4").status,
        0);
    ASSERT_EQ(Shell(in + "objcopy -I ihex -O srec fw.hex objcopy.srec").status, 0);
    for (const char* format : {"vmem", "mif"}) {
      const CliRun fromHex = RunCli(dir, {"--format", format, "--width", "8", "-o", "-", "fw.hex"});
      ASSERT_EQ(fromHex.status, 0) << fromHex.err;
      for (const char* srec : {"srec_cat.srec", "srec_cat3.srec", "objcopy.srec"}) {
        const CliRun fromSrec = RunCli(dir, {"--format", format, "--width", "8", "-o", "-", srec});
        EXPECT_EQ(fromSrec.status, 0) << srec << ": " << fromSrec.err;
        EXPECT_EQ(fromSrec.err, "") << srec;
        EXPECT_EQ(fromSrec.out, fromHex.out) << srec << " as " << format;
      }
    }
  }
}

}  // namespace
