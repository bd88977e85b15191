// --fix-checksums: method 2 gives every whole record it writes a valid
// checksum.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFiles.h"

namespace {

const ConvertOptions kFix{.fixChecksums = true};
const ConvertOptions kExtendedFix{.extended = true, .fixChecksums = true};
const ConvertOptions kStrict{.strict = true};
const std::string kEnd = ":00000001FF\r\n";

struct FixCase {
  const char* what;
  std::string input;
  std::string output;
};

const FixCase kFixCases[] = {
    {"data record", ":0400100001020304E2\r\n", ":0400080002010403EA\r\n"},
    {"a wrong checksum gives way", ":040010000102030400\r\n", ":0400080002010403EA\r\n"},
    {"a wrong checksum, odd count", ":03001000010203FF\r\n", ":03000800020103EF\r\n"},
    {"odd count: the last byte stays before the checksum", ":03001000010203E7\r\n", ":03000800020103EF\r\n"},
    {"lower-case data stays lower case", ":04fffe0001a2b3c4e5\r\n", ":047FFF00a201c4b364\r\n"},
    {"a missing checksum is written", ":0400100001020304\r\n", ":0400080002010403EA\r\n"},
    {"whatever follows the data gives way", ":0400100001020304E2 junk\r\n", ":0400080002010403EA\r\n"},
    {"end-of-file record", ":00000001FF\r\n", ":00000001FF\r\n"},
    {"data missing: copied as without the option", ":0400100001E2\r\n", ":04000800E201\r\n"},
    {"not hex digits: copied as without the option", ":04001000010G0304E2\r\n", ":040008000G010403E2\r\n"},
    {"a negative address is no record: copied", ":00-FFF00\r\n", ":00FFFFF80100\r\n"},
};

TEST(FixChecksums, Method2WritesAValidChecksumForEachRecord) {
  for (const FixCase& c : kFixCases) {
    EXPECT_EQ(ConvertBytes(Method::wordRecords, kFix, c.input).output, c.output) << c.what;
    EXPECT_EQ(ConvertBytes(Method::wordRecords, kFix, c.input, {2, 2}).output, c.output) << c.what << ", small buffers";
  }
}

TEST(FixChecksums, CombinesWithExtendedAndTheResultPassesStrict) {
  const std::string input =
      ":020000040002F8\r\n:0400100001020304E2\r\n:020000021234B6\r\n:03001000010203E7\r\n" + kEnd;
  const Converted converted = ConvertBytes(Method::wordRecords, kExtendedFix, input);
  EXPECT_TRUE(converted.converted);
  EXPECT_EQ(converted.output,
            ":020000040001F9\r\n:0400080002010403EA\r\n:020000040000FA\r\n:0391A800020103BE\r\n" + kEnd);
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kStrict, converted.output).Error(), "");
}

}  // namespace
