// --strict: every record verified before it is converted; the first bad one
// stops the file, named by line and column.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFiles.h"

namespace {

using namespace std::string_literals;

const ConvertOptions kStrict{.strict = true};
const std::string kEnd = ":00000001FF\r\n";

struct StrictCase {
  const char* what;
  std::string input;
  std::string error;  // for both methods
};

const StrictCase kStrictCases[] = {
    {"a valid file", ":0400100001020304E2\r\n:03000000010203F7\r\n" + kEnd, ""},
    {"lower-case digits are hex digits", ":04fffe0001a2b3c4e5\r\n" + kEnd, ""},
    {"LF line ends and no line end at the very end", ":0400100001020304E2\n:00000001FF", ""},
    {"every address record type is known", ":020000021000EC\r\n:020000040001F9\r\n:0400000300001000E9\r\n"
     ":0400000520000000D7\r\n" + kEnd, ""},
    {"an end-of-file record may carry an address", ":0400100001020304E2\r\n:00123401B9\r\n", ""},
    {"checksum", ":0400100001020304E3\r\n" + kEnd, "1:18: checksum mismatch (expected E2)"},
    {"checksum of the end-of-file record", ":0400100001020304E2\r\n:00000001FE\r\n",
     "2:10: checksum mismatch (expected FF)"},
    {"checksum of a long record", ":20000000" + std::string(64, 'a') + "00\r\n" + kEnd,
     "1:74: checksum mismatch (expected A0)"},
    {"a letter beyond F", ":0400100001020G04E2\r\n" + kEnd, "1:15: not a hex digit"},
    {"a space inside the record", ":0400100001020304 E2\r\n" + kEnd, "1:18: not a hex digit"},
    {"a second colon", "::0400100001020304E2\r\n" + kEnd, "1:2: not a hex digit"},
    {"a byte outside ASCII", ":04001000010203\xC3\xA9" "E2\r\n" + kEnd, "1:16: not a hex digit"},
    {"a lone CR inside the line", ":0400100001020304E2\r:00000001FF\r\n", "1:20: not a hex digit"},
    {"more data than the count", ":0300100001020304E2\r\n" + kEnd, "1:2: byte count does not match the record length"},
    {"less data than the count", ":0500100001020304E2\r\n" + kEnd, "1:2: byte count does not match the record length"},
    {"an odd number of digits", ":0400100001020304E\r\n" + kEnd, "1:2: byte count does not match the record length"},
    {"a line far longer than any record", ":FF001000" + std::string(100000, '0') + "\r\n" + kEnd,
     "1:2: byte count does not match the record length"},
    {"past the longest record, even a bad character is a wrong count",
     ":FF001000" + std::string(512, '0') + "x\r\n" + kEnd, "1:2: byte count does not match the record length"},
    {"no checksum", ":00000001\r\n", "1:10: record too short"},
    {"only a colon", ":\r\n" + kEnd, "1:2: record too short"},
    {"unknown type", ":0400100601020304DC\r\n" + kEnd, "1:8: unknown record type 06"},
    {"extended linear address with four bytes", ":0400000400010000F7\r\n" + kEnd,
     "1:2: record type 04 needs a byte count of 02"},
    {"end-of-file record with data", ":0100000100FE\r\n", "1:2: record type 01 needs a byte count of 00"},
    {"start address with two bytes", ":020000051000E9\r\n" + kEnd, "1:2: record type 05 needs a byte count of 04"},
    {"extended segment address at an address", ":020010021000DC\r\n" + kEnd,
     "1:4: record type 02 needs the address 0000"},
    {"start segment address at an address", ":0400010300001000E8\r\n" + kEnd,
     "1:4: record type 03 needs the address 0000"},
    {"extended linear address at an address", ":02FFFF040001FB\r\n" + kEnd,
     "1:4: record type 04 needs the address 0000"},
    {"start linear address at an address", ":048000052000000057\r\n" + kEnd,
     "1:4: record type 05 needs the address 0000"},
    {"a line not starting with a colon", ":0400100001020304E2\r\n 0400100001020304E2\r\n",
     "2:1: record does not start with ':'"},
    {"a blank line", ":0400100001020304E2\r\n\r\n" + kEnd, "2:1: empty line"},
    {"no end-of-file record: the line after the last", ":0400100001020304E2\r\n:03000000010203F7\r\n",
     "3:1: missing end-of-file record"},
    {"an empty file has no end-of-file record", "", "1:1: missing end-of-file record"},
    {"0x00 first on a line ends the input before the end-of-file record",
     ":0400100001020304E2\r\n\0:00000001FF\r\n"s, "2:1: missing end-of-file record"},
};

TEST(Strict, ReportsTheFirstBadRecordWithLineAndColumn) {
  for (const StrictCase& c : kStrictCases) {
    for (const Method method : {Method::wordImage, Method::wordRecords}) {
      EXPECT_EQ(ConvertBytes(method, kStrict, c.input).Error(), c.error) << c.what;
      EXPECT_EQ(ConvertBytes(method, kStrict, c.input, {3, 3}).Error(), c.error) << c.what << ", small buffers";
    }
  }
}

TEST(Strict, ConvertsValidRecordsLikeThePlainMethod) {
  const std::string input = ":0400100001020304E2\r\n:04fffe0001a2b3c4e5\r\n:03000000010203F7\r\n" + kEnd;
  for (const Method method : {Method::wordImage, Method::wordRecords}) {
    EXPECT_EQ(ConvertBytes(method, kStrict, input).output, ConvertBytes(method, {}, input).output);
  }
}

TEST(Strict, KeepsTheRecordsBeforeTheBadOne) {
  const std::string input = ":0400100001020304E2\r\n:0400100001020304E3\r\n:03000000010203F7\r\n" + kEnd;
  EXPECT_EQ(ConvertBytes(Method::wordImage, kStrict, input).output, "@0008 0201 0403\r\n");
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kStrict, input).output, ":0400080002010403E2\r\n");
}

TEST(Strict, Method1StopsAtTheEndOfFileRecordAndMethod2ReadsOn) {
  const std::string input = kEnd + ":0400100001020304E3\r\n";
  EXPECT_EQ(ConvertBytes(Method::wordImage, kStrict, input).Error(), "");
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kStrict, input).Error(), "2:18: checksum mismatch (expected E2)");
}

}  // namespace
