// The record reader's two paths (a whole record taken in one step from the
// buffer, any line through the general path) give the same records, also
// when the records are decoded as they are read, with their bytes or only
// their sums. Buffers of 2 and 5 bytes send every line the general way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/records/RecordSource.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace std::string_literals;

struct Seen {
  std::string text;
  std::int32_t count, address;
  RecordType type;
  bool decoded;
  std::uint8_t byteSum;
  std::vector<std::uint8_t> bytes;  // when decoded with them
  bool operator==(const Seen&) const = default;
};

// Every record of the file, read with a buffer of bufferSize bytes: plain
// (mode 0), decoded with the bytes (1), or summed only (2).
std::vector<Seen> ReadRecords(const CString& path, size_t bufferSize, int mode) {
  CStdioFile file(bufferSize);
  file.Open(path, CStdioFile::Mode::read);
  RecordSource source(file);
  std::vector<Seen> seen;
  for (Record record; mode == 0 ? source.Next(record)
                      : mode == 1 ? source.NextDecoded<true>(record)
                                  : source.NextDecoded<false>(record);) {
    Seen one{std::string(record.text), record.count, record.address, record.type, record.decoded,
             record.decoded ? record.byteSum : std::uint8_t{0}, {}};
    if (mode == 1 && record.decoded) one.bytes.assign(record.bytes, record.bytes + record.text.size() / 2);
    if (mode == 0) {
      EXPECT_FALSE(record.decoded);
    }
    seen.push_back(std::move(one));
  }
  file.Close();
  return seen;
}

TEST(RecordSource, BothPathsGiveTheSameRecordsPlainDecodedAndSummed) {
  const std::string lines =
      ":10000000000102030405060708090A0B0C0D0E0F78\r\n"  // a sound record
      ":0400100001020304E2\n"                             // LF alone
      ":0400100001020304e2\r\n"                           // lower case
      ":04001000010g0304E2\r\n"                           // a letter past f: printable, not decoded
      ":04001000 1020304E2\r\n"                           // a space
      ":0400100001020304E\r\n"                            // one digit short: the count does not match
      ":0400100001020304E2FF\r\n"                         // longer than the count says
      "::0400100001020304E2\r\n"                          // two colons
      ":04001000010\x01" "0304E2\r\n"                     // a control byte inside
      ":04001000010\x80" "0304E2\r\n"                     // a byte outside ASCII
      ":00abcd0300\r\n"                                   // a lower-case address, type 03
      ":0000000500\r\n"                                   // the last type there is
      ":0000000600\r\n"                                   // types past it are other types
      ":0000001000\r\n"
      ":000000fF00\r\n"
      ":00000001FF\r\n"
      "\r\n"
      "not a record\r\n"
      ":02000004FFFFFC\r\n"
      ":0400100001020304E2"s;  // no line end at the end
  TempDir dir;
  const CString path = dir.File("records.hex");
  WriteBytes(path, lines);
  for (const int mode : {0, 1, 2}) {
    const std::vector<Seen> general = ReadRecords(path, 2, mode);
    ASSERT_EQ(general.size(), 20u) << mode;
    for (const size_t bufferSize : {size_t{5}, size_t{64}, CStdioFile::kDefaultBufferSize}) {
      EXPECT_EQ(ReadRecords(path, bufferSize, mode), general) << "mode " << mode << ", buffer " << bufferSize;
    }
    EXPECT_EQ(general[10].address, 0xABCD);
    const RecordType types[] = {RecordType::startSegmentAddress, RecordType::startLinearAddress, RecordType::other,
                                RecordType::other, RecordType::other, RecordType::endOfFile};
    for (size_t i = 0; i < std::size(types); ++i) EXPECT_EQ(general[10 + i].type, types[i]) << i;
    if (mode == 0) continue;
    // The sound record is decoded; its bytes sum to 0 with the checksum.
    EXPECT_TRUE(general[0].decoded);
    EXPECT_EQ(general[0].byteSum, 0);
    EXPECT_TRUE(general[2].decoded) << "lower case";
    for (const size_t bad : {3u, 4u, 5u, 8u, 9u}) EXPECT_FALSE(general[bad].decoded) << bad;
    if (mode == 1) {
      EXPECT_EQ(general[0].bytes.size(), 21u);
      EXPECT_EQ(general[0].bytes[4], 0x00);
      EXPECT_EQ(general[0].bytes[19], 0x0F);
      EXPECT_EQ(general[0].bytes[20], 0x78);
    }
  }
}

}  // namespace
