// --extended: address records set the base of the data records that follow,
// a segment's offset wraps inside its 64 KiB, and no data byte lands one byte
// off or is lost in silence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

const ConvertOptions kExtended{.extended = true};
const std::string kEnd = ":00000001FF\r\n";

struct ExtendedCase {
  const char* what;
  std::string input;
  std::string method1;
  std::string method2;
};

const ExtendedCase kExtendedCases[] = {
    {"no address records: as plain, plus the high word record of method 2", ":0400100001020304E2\r\n" + kEnd,
     "@0008 0201 0403\r\n", ":020000040000FA\r\n:0400080002010403E2\r\n" + kEnd},
    {"segment base: value x 16", ":020000021234B6\r\n:0400100001020304E2\r\n" + kEnd, "@91A8 0201 0403\r\n",
     ":020000040000FA\r\n:0491A80002010403E2\r\n" + kEnd},
    {"linear base above 64 KiB words: more than four digits",
     ":020000040002F8\r\n:0400100001020304E2\r\n:0400140005060708CE\r\n" + kEnd,
     "@10008 0201 0403\r\n@1000A 0605 0807\r\n",
     ":020000040001F9\r\n:0400080002010403E2\r\n:04000A0006050807CE\r\n" + kEnd},
    {"the highest address there is", ":02000004FFFFFC\r\n:02FFFE00AABB98\r\n" + kEnd, "@7FFFFFFF BBAA\r\n",
     ":020000047FFF7C\r\n:02FFFF00BBAA98\r\n" + kEnd},
    {"a high word record only when the high word changes",
     ":020000040000FA\r\n:0200100001020C\r\n:020000020100FB\r\n:0200100003040C\r\n"
     ":020000042001D9\r\n:0200000005060C\r\n:020000040000FA\r\n:0200000007080C\r\n" + kEnd,
     "@0008 0201\r\n@0808 0403\r\n@10008000 0605\r\n@0000 0807\r\n",
     ":020000040000FA\r\n:0200080002010C\r\n:0208080004030C\r\n:020000041000EA\r\n:0280000006050C\r\n"
     ":020000040000FA\r\n:0200000008070C\r\n" + kEnd},
    {"start address records write no line", ":0400000300001000E9\r\n:0400000520000000D7\r\n" + kEnd, "", kEnd},
    {"method 1 still stops at the end-of-file record", ":020000040001F9\r\n" + kEnd + ":0200100001020C\r\n", "",
     kEnd + ":020000040000FA\r\n:0280080002010C\r\n"},
    {"other types are converted like data under the base", ":020000040002F8\r\n:0200100601020C\r\n" + kEnd,
     "@10008 0201\r\n", ":020000040001F9\r\n:0200080602010C\r\n" + kEnd},
};

TEST(Extended, AddressRecordsSetTheBaseOfTheDataRecords) {
  for (const ExtendedCase& c : kExtendedCases) {
    EXPECT_EQ(ConvertBytes(Method::wordImage, kExtended, c.input).output, c.method1) << c.what;
    EXPECT_EQ(ConvertBytes(Method::wordRecords, kExtended, c.input).output, c.method2) << c.what;
  }
}

TEST(Extended, CombinesWithStrict) {
  const std::string input = ":020000040002F8\r\n:0400100001020304E2\r\n:0400140005060708CF\r\n" + kEnd;
  const ConvertOptions options{.extended = true, .strict = true};
  const Converted converted = ConvertBytes(Method::wordImage, options, input);
  EXPECT_EQ(converted.output, "@10008 0201 0403\r\n");
  EXPECT_EQ(converted.Error(), "3:18: checksum mismatch (expected CE)");
}

// A record from offset FFFC of segment 1800 (base 0x18000): four bytes
// before the wrap, four after it, back at the segment's start.
const std::string kWrapping = ":020000021800E4\r\n:08FFFC000102030405060708D9\r\n" + kEnd;

TEST(Extended, ASegmentOffsetWrapsInsideItsSegment) {
  EXPECT_EQ(ConvertBytes(Method::wordImage, kExtended, kWrapping).output, "@13FFE 0201 0403\r\n@C000 0605 0807\r\n");
  // Two records, each with its own checksum and the high word it needs.
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kExtended, kWrapping).output,
            ":020000040001F9\r\n:043FFE0002010403B5\r\n:020000040000FA\r\n:04C000000605080722\r\n" + kEnd);
  const std::string pieces = ConvertBytes(Method::wordRecords, kExtended, kWrapping).output;
  EXPECT_EQ(ConvertBytes(Method::wordRecords, {.strict = true}, pieces).Error(), "") << "valid checksums";
  const std::string sameHighWord = ":020000021000EC\r\n:08FFFC000102030405060708D9\r\n";
  EXPECT_EQ(ConvertBytes(Method::wordImage, kExtended, sameHighWord).output, "@FFFE 0201 0403\r\n@8000 0605 0807\r\n");
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kExtended, sameHighWord).output,
            ":020000040000FA\r\n:04FFFE0002010403F5\r\n:048000000605080762\r\n");
}

TEST(Extended, ALinearBaseDoesNotWrap) {
  const std::string input = ":020000040001F9\r\n:08FFFC000102030405060708D9\r\n";
  EXPECT_EQ(ConvertBytes(Method::wordImage, kExtended, input).output, "@FFFE 0201 0403 0605 0807\r\n");
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kExtended, input).output,
            ":020000040000FA\r\n:08FFFE000201040306050807D9\r\n");
}

TEST(Extended, DataAtAnOddAddressIsRefusedKeepingTheLinesBefore) {
  const std::string input = ":0200000001020C\r\n:020000040001F9\r\n:0400110001020304E1\r\n" + kEnd;
  const std::string error =
      "3:4: data record starts at an odd address (0x00010011); --format writes memory images of any alignment";
  const Converted one = ConvertBytes(Method::wordImage, kExtended, input);
  EXPECT_EQ(one.Error(), error);
  EXPECT_EQ(one.output, "@0000 0201\r\n");
  const Converted two = ConvertBytes(Method::wordRecords, kExtended, input);
  EXPECT_EQ(two.Error(), error);
  EXPECT_EQ(two.output, ":020000040000FA\r\n:0200000002010C\r\n");
  // A record without data puts no byte anywhere.
  EXPECT_TRUE(ConvertBytes(Method::wordImage, kExtended, ":00001100EF\r\n").converted);
  // Without --extended the plain method's rule stays: the address is halved.
  EXPECT_EQ(ConvertBytes(Method::wordImage, {}, input).output, "@0000 0201\r\n@0000 0100\r\n@0008 0201 0403\r\n");
}

TEST(Extended, Method1WritesAnOddLastByteAsAWordAndWarns) {
  const Converted padded = ConvertBytes(Method::wordImage, kExtended, ":030010000102ab3D\r\n" + kEnd);
  EXPECT_TRUE(padded.converted);
  EXPECT_EQ(padded.output, "@0008 0201 00ab\r\n");
  EXPECT_EQ(padded.problems,
            std::vector<std::string>{"1:2: warning: odd byte count 03: the last byte is written as the word 00ab"});
  // Method 2 keeps the byte where it is; without --extended method 1 drops it, as it always has.
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kExtended, ":030010000102ab3D\r\n").output,
            ":020000040000FA\r\n:030008000201ab3D\r\n");
  const Converted plain = ConvertBytes(Method::wordImage, {}, ":030010000102ab3D\r\n");
  EXPECT_EQ(plain.output, "@0008 0201\r\n");
  EXPECT_TRUE(plain.problems.empty());
}

TEST(Extended, AnEndOfFileRecordKeepsItsAddressInMethod2) {
  EXPECT_EQ(ConvertBytes(Method::wordRecords, kExtended, ":00123401B9\r\n").output, ":00091A01B9\r\n");
}

}  // namespace
