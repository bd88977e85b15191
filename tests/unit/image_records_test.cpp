// The record images: Intel HEX with byte addresses (ihex), Motorola
// S-records (srec) and the word-addressed Intel HEX of Quartus
// (quartus-hex), record by record, and the bytes the records cannot reach.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "convert/formats/SrecWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"
#include "tests/support/TestFiles.h"

namespace {

ImageOptions Records(ImageFormat format, unsigned recordBytes = kDefaultRecordBytes) {
  ImageOptions options = ImageOf(format, 8);
  options.writer.recordBytes = recordBytes;
  return options;
}

ImageOptions WithLayout(ImageOptions options, unsigned width, bool bigEndian, std::uint64_t offset = 0,
                        std::optional<std::uint64_t> depth = std::nullopt, std::uint8_t fill = 0) {
  options.layout.wordBytes = width / 8;
  options.layout.bigEndian = bigEndian;
  options.layout.offset = offset;
  options.layout.depth = depth;
  options.layout.fill = fill;
  return options;
}

std::vector<std::uint8_t> Counting(unsigned from, size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
  return bytes;
}

struct OutputCase {
  const char* what;
  ImageOptions options;
  std::string input;
  std::string output;
};

void ExpectOutputs(const std::vector<OutputCase>& cases) {
  for (const OutputCase& c : cases) {
    const Imaged imaged = ConvertToImageBytes(c.options, c.input);
    EXPECT_EQ(imaged.Error(), "") << c.what;
    EXPECT_EQ(imaged.output.value_or("(none)"), c.output) << c.what;
    EXPECT_EQ(imaged.leftBehind, std::vector<std::string>{}) << c.what;
  }
}

const std::string kEnd = ":00000001FF\r\n";

TEST(RecordImages, IhexRecordsFollowTheBytesAndTheirSixtyFourKibibyteBlocks) {
  const ImageOptions ihex = Records(ImageFormat::ihex);
  ExpectOutputs({
      {"no data: the end-of-file record alone", ihex, kEndOfFile, kEnd},
      {"16 bytes a record, the rest in the last", ihex, HexRecord(0x0010, Counting(0, 20)) + kEndOfFile,
       ":10001000000102030405060708090A0B0C0D0E0F68\r\n:040020001011121396\r\n" + kEnd},
      {"an 04 record before the first data above 64 KiB", ihex,
       LinearBase(0x0002) + HexRecord(0x1234, {0xAB}) + kEndOfFile,
       ":020000040002F8\r\n:01123400AB0E\r\n" + kEnd},
      {"a record never spans a 64 KiB boundary", ihex,
       LinearBase(0x0001) + HexRecord(0xFFFE, {1, 2, 3, 4}) + kEndOfFile,
       ":020000040001F9\r\n:02FFFE000102FE\r\n:020000040002F8\r\n:020000000304F7\r\n" + kEnd},
      {"records that meet are one, a gap ends one", Records(ImageFormat::ihex, 4),
       HexRecord(0, {1, 2, 3}) + HexRecord(3, {4, 5}) + HexRecord(8, {6}) + kEndOfFile,
       ":0400000001020304F2\r\n:0100040005F6\r\n:0100080006F1\r\n" + kEnd},
      {"addresses counted from the offset", WithLayout(ihex, 8, false, 0x10010),
       LinearBase(0x0001) + HexRecord(0x0010, {1, 2}) + kEndOfFile, ":020000000102FB\r\n" + kEnd},
      {"the bytes as they are at any width and byte order", WithLayout(ihex, 32, true),
       HexRecord(0x0001, {1, 2, 3}) + kEndOfFile, ":03000100010203F6\r\n" + kEnd},
      {"the same with the default width", WithLayout(ihex, 16, false),
       HexRecord(0x0001, {1, 2, 3}) + kEndOfFile, ":03000100010203F6\r\n" + kEnd},
  });
}

TEST(RecordImages, SrecWritesOneKindOfDataRecordAsTheHighestAddressNeeds) {
  const ImageOptions srec = Records(ImageFormat::srec);
  const std::string header = "S0030000FC\r\n";
  ExpectOutputs({
      {"no data: header, a count of 0, the S9 end", srec, kEndOfFile,
       header + "S5030000FC\r\nS9030000FC\r\n"},
      {"S1 up to 0xFFFF", srec, HexRecord(0x0010, {1, 2, 3}) + HexRecord(0xFFFE, {4, 5}) + kEndOfFile,
       header + "S1060010010203E3\r\nS105FFFE0405F4\r\nS5030002FA\r\nS9030000FC\r\n"},
      {"S2 from 0x10000, for the whole file", srec,
       HexRecord(0xFFFF, {1}) + LinearBase(0x0001) + HexRecord(0x0001, {2}) + kEndOfFile,
       header + "S20500FFFF01FB\r\nS20501000102F6\r\nS5030002FA\r\nS804000000FB\r\n"},
      {"S3 from 0x1000000", srec, LinearBase(0x0100) + HexRecord(0x0000, {7}) + kEndOfFile,
       header + "S3060100000007F1\r\nS5030001FB\r\nS70500000000FA\r\n"},
      {"S1 from the offset", WithLayout(srec, 8, false, 0x1000000),
       LinearBase(0x0100) + HexRecord(0x0000, {7}) + kEndOfFile,
       header + "S104000007F4\r\nS5030001FB\r\nS9030000FC\r\n"},
  });
}

// The lines of text, each ended by CR LF (a failure for a last line
// without it), and the value of an upper-case hex digit.
std::vector<std::string_view> CrLfLines(const std::string& text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t lineEnd = text.find("\r\n", at);
    if (lineEnd == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at " << at;
      break;
    }
    lines.emplace_back(text.data() + at, lineEnd - at);
    at = lineEnd + 2;
  }
  return lines;
}

unsigned Nibble(char c) { return static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10); }

// The records of an Intel HEX text, each checked: its checksum, its count,
// upper-case digits, CR LF; the end-of-file record last and only there.
struct IntelRecord {
  std::uint8_t type;
  std::uint16_t address;
  std::vector<std::uint8_t> data;
};

std::vector<IntelRecord> ReadIntelRecords(const std::string& text) {
  std::vector<IntelRecord> records;
  bool ended = false;
  for (const std::string_view line : CrLfLines(text)) {
    if (ended || line.size() < 11 || line[0] != ':' || line.size() % 2 == 0 ||
        line.find_first_not_of("0123456789ABCDEF", 1) != std::string_view::npos) {
      ADD_FAILURE() << "not a record" << (ended ? " after the end-of-file record: " : ": ") << line;
      break;
    }
    IntelRecord record;
    unsigned sum = 0;
    std::uint8_t bytes[4];
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      const auto byte = static_cast<std::uint8_t>(Nibble(line[i]) << 4 | Nibble(line[i + 1]));
      sum += byte;
      if (i < 9) {
        bytes[i / 2] = byte;
      } else if (i + 2 < line.size()) {
        record.data.push_back(byte);
      }
    }
    if (sum % 256 != 0 || record.data.size() != bytes[0]) {
      ADD_FAILURE() << "a wrong checksum or count: " << line;
      break;
    }
    record.address = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    record.type = bytes[3];
    ended = record.type == 0x01;
    records.push_back(std::move(record));
  }
  EXPECT_TRUE(ended) << "no end-of-file record";
  return records;
}

TEST(RecordImages, IhexTakesUpTo255BytesARecord) {
  ImageOptions options = Records(ImageFormat::ihex, 255);
  std::string input;
  for (unsigned at = 0; at < 300; at += 50) input += HexRecord(static_cast<std::uint16_t>(at), Counting(at, 50));
  const Imaged imaged = ConvertToImageBytes(options, input + kEndOfFile);
  ASSERT_EQ(imaged.Error(), "");
  const std::vector<IntelRecord> records = ReadIntelRecords(imaged.output.value_or(""));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].data, Counting(0, 255));
  EXPECT_EQ(records[1].address, 255);
  EXPECT_EQ(records[1].data, Counting(255, 45));
}

// The words of a quartus-hex text as Quartus and its simulation models take
// them: an 02 record's value x 16, an 04 record's value x 65536, is the word
// address of the records after it (each record's address a word address),
// and a record holds one word of wordBytes bytes, most significant first.
// Words come in ascending order, each once.
std::map<std::uint64_t, std::vector<std::uint8_t>> ReadQuartusWords(const std::string& text, unsigned wordBytes) {
  std::map<std::uint64_t, std::vector<std::uint8_t>> words;
  std::uint64_t base = 0;
  for (const IntelRecord& record : ReadIntelRecords(text)) {
    if (record.type == 0x02 || record.type == 0x04) {
      EXPECT_EQ(record.address, 0);
      EXPECT_EQ(record.data.size(), 2u);
      base = std::uint64_t{record.data[0] * 256u + record.data[1]} << (record.type == 0x02 ? 4 : 16);
    } else if (record.type == 0x00) {
      if (record.data.size() != wordBytes) ADD_FAILURE() << "not one word in the record at " << record.address;
      const std::uint64_t word = base + record.address;
      if (!words.empty() && word <= words.rbegin()->first) {
        ADD_FAILURE() << "word " << word << " after word " << words.rbegin()->first;
      }
      words.emplace_hint(words.end(), word, record.data);
    } else if (record.type != 0x01) {
      ADD_FAILURE() << "a record Quartus does not take: type " << unsigned{record.type};
    }
  }
  return words;
}

TEST(RecordImages, QuartusHexIsOneWordARecordAtItsWordAddress) {
  const ImageOptions quartus = ImageOf(ImageFormat::quartusHex, 16);
  ExpectOutputs({
      {"16-bit words, little-endian, a partial last word", quartus, HexRecord(0x0000, {1, 2, 3}) + kEndOfFile,
       ":020000000201FB\r\n:020001000003FA\r\n" + kEnd},
      {"8-bit words", ImageOf(ImageFormat::quartusHex, 8), HexRecord(0x0000, {1, 2, 3}) + kEndOfFile,
       ":0100000001FE\r\n:0100010002FC\r\n:0100020003FA\r\n" + kEnd},
      {"64-bit words, big-endian, the fill up to the depth", WithLayout(quartus, 64, true, 0, 2, 0xEE),
       HexRecord(0x0000, {1, 2, 3}) + kEndOfFile,
       ":08000000010203EEEEEEEEEE4C\r\n:08000100EEEEEEEEEEEEEEEE87\r\n" + kEnd},
      {"word 0 at the offset", WithLayout(quartus, 8, false, 0x10), HexRecord(0x0010, {0xAA, 0xBB}) + kEndOfFile,
       ":01000000AA55\r\n:01000100BB43\r\n" + kEnd},
  });
}

TEST(RecordImages, QuartusHexGivesTheUpperWordAddressIn02RecordsThenIn04) {
  // 8-bit words, so that word addresses are byte addresses: data at the ends
  // of 64 Ki words and around 1 Mi words, where 02 records end.
  ImageOptions options = ImageOf(ImageFormat::quartusHex, 8);
  options.layout.fill = 0x5A;
  const std::string input = HexRecord(0x0000, {1}) + HexRecord(0xFFFF, {2}) + LinearBase(0x0001) +
                            HexRecord(0x0000, {3}) + LinearBase(0x000F) + HexRecord(0xFFFF, {4}) +
                            LinearBase(0x0010) + HexRecord(0x0000, {5, 6}) + kEndOfFile;
  const Imaged imaged = ConvertToImageBytes(options, input);
  ASSERT_EQ(imaged.Error(), "");
  const std::string& text = imaged.output.value();
  EXPECT_NE(text.find(":020000021000EC\r\n:0100000003FC\r\n"), std::string::npos) << "02 records from 64 Ki words";
  EXPECT_NE(text.find(":02000002F0000C\r\n"), std::string::npos) << "the last 02 record";
  EXPECT_NE(text.find(":01FFFF0004FD\r\n:020000040010EA\r\n:0100000005FA\r\n"), std::string::npos)
      << "04 records from 1 Mi words";
  const auto words = ReadQuartusWords(text, 1);
  ASSERT_EQ(words.size(), 0x100002u) << "every word from 0 to the last with data";
  const std::pair<std::uint64_t, std::uint8_t> expected[] = {
      {0, 1}, {1, 0x5A}, {0xFFFF, 2}, {0x10000, 3}, {0xFFFFF, 4}, {0x100000, 5}, {0x100001, 6}};
  for (const auto& [word, value] : expected) {
    ASSERT_EQ(words.count(word), 1u) << word;
    EXPECT_EQ(words.at(word), std::vector<std::uint8_t>{value}) << word;
  }
}

// The same words as the Lattice file's, at every width in both byte orders.
TEST(RecordImages, QuartusHexHoldsTheWordsOfTheOtherWordFormats) {
  const std::string input = HexRecord(0x0001, {0x11, 0x22, 0x33, 0x44, 0x55}) + HexRecord(0x000A, {0x66, 0x77}) +
                            SegmentBase(0x0002) + HexRecord(0x0000, {0x88, 0x99, 0xAA}) + kEndOfFile;
  for (const unsigned width : {8u, 16u, 32u, 64u}) {
    for (const bool bigEndian : {false, true}) {
      const std::string what = std::to_string(width) + (bigEndian ? " bits, big-endian" : " bits");
      ImageOptions lattice = WithLayout(ImageOf(ImageFormat::lattice), width, bigEndian, 0, std::nullopt, 0xA5);
      lattice.writer.header = false;
      const std::string words = ConvertToImageBytes(lattice, input).output.value_or("");
      const ImageOptions quartus = WithLayout(ImageOf(ImageFormat::quartusHex), width, bigEndian, 0, std::nullopt, 0xA5);
      std::string quartusWords;
      std::uint64_t next = 0;
      for (const auto& [word, bytes] : ReadQuartusWords(ConvertToImageBytes(quartus, input).output.value_or(""), width / 8)) {
        EXPECT_EQ(word, next++) << what;
        for (const std::uint8_t byte : bytes) {
          static constexpr char kDigits[] = "0123456789ABCDEF";
          quartusWords += {kDigits[byte >> 4], kDigits[byte & 0xF]};
        }
        quartusWords += "\r\n";
      }
      EXPECT_EQ(quartusWords, words) << what;
      EXPECT_GT(next, 4u) << what;
    }
  }
}

TEST(RecordImages, ABeyondTheRecordsAddressesStopsTheFile) {
  const ImageOptions ihex = Records(ImageFormat::ihex);
  const std::string above4Gi = HexRecord(0x0000, {1}) + LinearBase(0xFFFF) + HexRecord(0xFFFF, {2, 3}) + kEndOfFile;
  const std::string above16Mi = LinearBase(0x0100) + HexRecord(0x0000, {7}) + kEndOfFile;
  const std::string above64Ki = LinearBase(0x0001) + HexRecord(0x0000, {7}) + kEndOfFile;
  ImageOptions wideQuartus = ImageOf(ImageFormat::quartusHex, 8);
  wideQuartus.layout.depth = std::uint64_t{1} << 33;
  const struct {
    const char* what;
    ImageOptions options;
    std::string input;
    std::string error;
  } cases[] = {
      {"ihex: 4 GiB from the offset", ihex, above4Gi,
       "3:12: byte 0x100000000 is beyond 0xFFFFFFFF, the last address the output's records can hold"},
      {"srec: S1 records alone hold 252 bytes", Records(ImageFormat::srec, 252), above64Ki,
       "2:10: byte 0x00010000 is beyond 0x0000FFFF, the last address the output's records can hold"},
      {"srec: S2 records at most 251", Records(ImageFormat::srec, 251), above16Mi,
       "2:10: byte 0x01000000 is beyond 0x00FFFFFF, the last address the output's records can hold"},
      {"srec: 4 GiB from the offset", Records(ImageFormat::srec, 250), above4Gi,
       "3:12: byte 0x100000000 is beyond 0xFFFFFFFF, the last address the output's records can hold"},
      {"quartus-hex: 4 Gi words", wideQuartus, above4Gi,
       "3:12: byte 0x100000000 is beyond 0xFFFFFFFF, the last address the output's records can hold"},
  };
  for (const auto& c : cases) {
    const Imaged imaged = ConvertToImageBytes(c.options, c.input);
    EXPECT_FALSE(imaged.converted) << c.what;
    EXPECT_EQ(imaged.Error(), c.error) << c.what;
    EXPECT_FALSE(imaged.output) << c.what;
  }
  // Inside the addresses, from the offset on, they are fine.
  EXPECT_EQ(ConvertToImageBytes(WithLayout(ihex, 8, false, 0x10), above4Gi.substr(HexRecord(0, {1}).size())).Error(),
            "");
  EXPECT_EQ(ConvertToImageBytes(Records(ImageFormat::srec, 251), above64Ki).Error(), "");
  EXPECT_EQ(ConvertToImageBytes(Records(ImageFormat::srec, 250), above16Mi).Error(), "");
}

// The lines and the last bytes of what is written to a FIFO, read as it
// comes: an output too large to keep on disk.
struct PipedOutput {
  size_t lines = 0;
  std::string tail;  // the last 64 bytes
};

PipedOutput WriteSrecThroughFifo(const ByteImage& image, unsigned recordBytes) {
  TempDir dir;
  const std::filesystem::path fifo = dir.Path() / "out.srec";
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PipedOutput piped;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      const std::string_view got(chunk, static_cast<size_t>(in.gcount()));
      piped.lines += static_cast<size_t>(std::count(got.begin(), got.end(), '\n'));
      piped.tail = (piped.tail + std::string(got.substr(got.size() > 64 ? got.size() - 64 : 0)));
      piped.tail.erase(0, piped.tail.size() > 64 ? piped.tail.size() - 64 : 0);
    }
  });
  CStdioFile file;
  file.Open(dir.File("out.srec"), CStdioFile::Mode::write);
  ImageWriterOptions options;
  options.recordBytes = recordBytes;
  ImageLayout layout;
  layout.wordBytes = 1;
  WriteSrec(image, layout, options, file);
  file.Close();
  reader.join();
  return piped;
}

TEST(RecordImages, SrecCountsUpTo0xFFFFFFRecordsAndLeavesTheCountOutBeyond) {
  const struct {
    size_t records;
    std::string tail;  // the count record, if any, and the end record
  } cases[] = {{0xFFFF, "S503FFFFFE\r\nS9030000FC\r\n"},
               {0x10000, "S604010000FA\r\nS9030000FC\r\n"},
               {0xFFFFFF, "S604FFFFFFFE\r\nS804000000FB\r\n"},
               {0x1000000, "\r\nS804000000FB\r\n"}};
  for (const auto& c : cases) {
    ByteImage image;  // put as records put it, 256 bytes at a time
    const std::vector<std::uint8_t> bytes(256, 0x5A);
    for (size_t at = 0; at < c.records; at += 256) {
      image.AppendRun(at, bytes.data(), std::min<size_t>(256, c.records - at));
    }
    const PipedOutput piped = WriteSrecThroughFifo(image, 1);
    EXPECT_EQ(piped.tail.substr(piped.tail.size() - c.tail.size()), c.tail) << c.records << " records";
    const bool counted = c.records <= 0xFFFFFF;
    EXPECT_EQ(piped.lines, c.records + (counted ? 3 : 2)) << c.records << " records";
    if (!counted) {
      EXPECT_EQ(piped.tail.find("S6"), std::string::npos) << "no count";
    }
  }
}

}  // namespace

namespace {

// Bytes by address, runs of them with gaps between.
using Bytes = std::map<std::uint64_t, std::uint8_t>;

// An Intel HEX text that puts bytes: records of up to 32 bytes, none across
// a gap or a 64 KiB boundary, an 04 record wherever the upper 16 bits change.
std::string IntelHexOf(const Bytes& bytes) {
  std::string text;
  std::uint64_t upper = 0;
  for (auto it = bytes.begin(); it != bytes.end();) {
    const std::uint64_t start = it->first;
    std::vector<std::uint8_t> data;
    while (it != bytes.end() && it->first == start + data.size() && data.size() < 32 &&
           (data.empty() || (it->first & 0xFFFF) != 0)) {
      data.push_back(it->second);
      ++it;
    }
    if (start >> 16 != upper) {
      upper = start >> 16;
      text += LinearBase(static_cast<std::uint16_t>(upper));
    }
    text += HexRecord(static_cast<std::uint16_t>(start & 0xFFFF), data);
  }
  return text + kEndOfFile;
}

// The data records of an S-record text, each checked (its count and
// checksum, upper-case digits, CR LF), as address and bytes; the kind of
// address they all have (1, 2 or 3) in kind.
std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> ReadSrecData(const std::string& text, int& kind) {
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> records;
  kind = 0;
  for (const std::string_view line : CrLfLines(text)) {
    if (line.size() < 10 || line[0] != 'S' || line.size() % 2 != 0 ||
        line.find_first_not_of("0123456789ABCDEF", 1) != std::string_view::npos) {
      ADD_FAILURE() << "not a record: " << line;
      break;
    }
    std::vector<std::uint8_t> bytes;
    unsigned sum = 0;
    for (size_t i = 2; i < line.size(); i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(Nibble(line[i]) << 4 | Nibble(line[i + 1])));
      sum += bytes.back();
    }
    if (sum % 256 != 0xFF || bytes[0] + 1u != bytes.size()) {
      ADD_FAILURE() << "a wrong checksum or count: " << line;
      break;
    }
    const int type = line[1] - '0';
    if (type < 1 || type > 3) continue;
    if (kind != 0 && type != kind) ADD_FAILURE() << "S" << type << " among S" << kind;
    kind = type;
    const auto addressBytes = static_cast<size_t>(type + 1);
    std::uint64_t address = 0;
    for (size_t i = 1; i <= addressBytes; ++i) address = address << 8 | bytes[i];
    records.emplace_back(address, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(1 + addressBytes),
                                                            bytes.end() - 1));
  }
  return records;
}

// Checks records (address and bytes, in the order written) against the
// bytes they were made of: every byte once, in ascending order; each record
// of at most recordBytes, none across a gap nor, when blockBytes is not 0,
// a multiple of blockBytes; one shorter than recordBytes only where a gap,
// such a multiple or the end follows it.
void ExpectRecordsOf(const Bytes& bytes, const std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>& records,
                     unsigned recordBytes, std::uint64_t blockBytes, const std::string& what) {
  Bytes read;
  std::uint64_t next = 0;
  for (const auto& [address, data] : records) {
    EXPECT_GE(address, next) << what << ": records out of order at " << address;
    EXPECT_GE(data.size(), 1u) << what;
    EXPECT_LE(data.size(), recordBytes) << what << ": the record at " << address;
    const std::uint64_t end = address + data.size();
    if (blockBytes != 0 && address / blockBytes != (end - 1) / blockBytes) {
      ADD_FAILURE() << what << ": across a block at " << address;
    }
    for (size_t i = 0; i < data.size(); ++i) {
      if (!bytes.contains(address + i)) ADD_FAILURE() << what << ": a byte not put at " << address + i;
      read[address + i] = data[i];
    }
    const bool endsEarly = data.size() < recordBytes;
    if (endsEarly && bytes.contains(end) && (blockBytes == 0 || end % blockBytes != 0)) {
      ADD_FAILURE() << what << ": a short record at " << address << " though its bytes go on";
    }
    next = end;
  }
  EXPECT_EQ(read, bytes) << what;
}

// Bytes in runs from start of size each, a different value each.
Bytes RunsOf(std::initializer_list<std::pair<std::uint64_t, size_t>> runs) {
  Bytes bytes;
  unsigned value = 7;
  for (const auto& [start, size] : runs) {
    for (size_t i = 0; i < size; ++i) bytes[start + i] = static_cast<std::uint8_t>(value = value * 37 + 11);
  }
  return bytes;
}

}  // namespace

TEST(RecordImages, EveryRecordLengthCutsTheBytesTheSameWayInIhexAndSrec) {
  // Runs across 64 KiB boundaries, unaligned to any length, with gaps;
  // their highest address asks for S1, S2 and S3 records.
  const struct {
    const char* what;
    Bytes bytes;
    int kind;
  } inputs[] = {
      {"S1", RunsOf({{0x0003, 0x200}, {0x0300, 0x11}, {0xFFE0, 0x20}}), 1},
      {"S2", RunsOf({{0xFF03, 0x21D}, {0x10200, 0x101}, {0x2FFF0, 0x10}}), 2},
      {"S3", RunsOf({{0xFFFFF3, 0x12D}, {0x1FFFF00, 0x5}}), 3},
  };
  for (const unsigned length : {1u, 15u, 16u, 17u, 255u}) {
    for (const auto& input : inputs) {
      const std::string what = std::string(input.what) + ", records of " + std::to_string(length);
      const std::string text = IntelHexOf(input.bytes);

      const Imaged ihex = ConvertToImageBytes(Records(ImageFormat::ihex, length), text);
      ASSERT_EQ(ihex.Error(), "") << what;
      std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> intel;
      std::uint64_t upper = 0;
      for (const IntelRecord& record : ReadIntelRecords(ihex.output.value_or(""))) {
        if (record.type == 0x04) upper = std::uint64_t{record.data[0] * 256u + record.data[1]} << 16;
        if (record.type == 0x00) intel.emplace_back(upper + record.address, record.data);
      }
      ExpectRecordsOf(input.bytes, intel, length, 0x10000, "ihex, " + what);

      // The longest S3 record holds 250 bytes.
      const unsigned srecLength = std::min(length, 250u);
      const Imaged srec = ConvertToImageBytes(Records(ImageFormat::srec, srecLength), text);
      ASSERT_EQ(srec.Error(), "") << what;
      int kind = 0;
      ExpectRecordsOf(input.bytes, ReadSrecData(srec.output.value_or(""), kind), srecLength, 0, "srec, " + what);
      EXPECT_EQ(kind, input.kind) << what;
    }
  }
}
