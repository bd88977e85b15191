// The one-step reading of the commonest image records (Intel HEX data
// records and S1, S2, S3 records of 16 data bytes, LF or CR LF, taken
// straight from the read buffer into the image) against the
// general reading: lines of each shape it takes and of the shapes next to
// it, read with a buffer too small for the one-step path and with buffers
// that end at every position around them, must give the same image, the
// same problems and the same places (named by a conflict with a second
// input). Besides, which lines the one-step path takes.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ProblemLines.h"
#include "convert/image/ConvertImage.h"
#include "convert/image/ImageBuilder.h"
#include "convert/records/SoundRuns.h"
#include "convert/records/SrecReader.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace std::string_literals;

// The 16 data bytes of the records around the line of a case.
std::vector<std::uint8_t> Sixteen(std::uint8_t first) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<std::uint8_t>(first + 37 * i));
  return bytes;
}

// The sound record of a case: 16 bytes at 0x0010, CR LF.
const std::string kSound = HexRecord(0x0010, Sixteen(0x5A));

// text with its character at column (1-based) replaced by c.
std::string With(std::string text, size_t column, char c) {
  text[column - 1] = c;
  return text;
}

// text in lower case from position from on.
std::string Lower(std::string text, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// text without its CR.
std::string WithLf(std::string text) { return text.erase(text.size() - 2, 1); }

// The record line of count bytes of address with the type given and a right
// checksum, CR LF, its data bytes from 0x11 on.
std::string DataRecord(std::uint16_t address, size_t count, std::uint8_t type = 0) {
  std::vector<std::uint8_t> data;
  for (size_t i = 0; i < count; ++i) data.push_back(static_cast<std::uint8_t>(0x11 + i));
  return HexRecord(address, data, type);
}

struct Outcome {
  bool converted = false;
  std::optional<std::string> output;
  std::vector<std::string> problems;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << (outcome.converted ? "converted" : "stopped") << ", output " << outcome.output.value_or("(none)");
    for (const std::string& problem : outcome.problems) *out << "\n  " << problem;
  }
};

// The input a.hex (and, when there is one, a second input b.hex after it)
// in dir into one ihex image of at most depth bytes from offset on, read
// with a buffer of readBuffer bytes.
Outcome Read(const TempDir& dir, bool second, size_t readBuffer, std::uint64_t depth, std::uint64_t offset) {
  std::vector<ImageInput> inputs{{dir.File("a.hex"), std::nullopt}};
  if (second) inputs.push_back({dir.File("b.hex"), std::nullopt});
  ImageOptions options = ImageOf(ImageFormat::ihex, 8);
  options.layout.depth = depth;
  options.layout.offset = offset;
  struct Recorder final : ProblemSink {
    std::vector<InputName> names;
    std::vector<std::string> lines;
    void Report(const Problem& problem) override {
      lines.push_back(Utf8FromUtf16(CommandLineProblem(names, problem)));
    }
  } recorder;
  recorder.names = {{u"a.hex", false}, {u"b.hex", false}};
  const CString output = dir.File("out.hex");
  Outcome outcome;
  outcome.converted =
      ConvertInputsToImage(options, inputs, output, recorder, {{readBuffer, CStdioFile::kDefaultBufferSize}})
          .Converted();
  if (Exists(output)) {
    outcome.output = ReadBytes(output);
    std::filesystem::remove(Utf8FromUtf16(output));
  }
  outcome.problems = recorder.lines;
  return outcome;
}

struct Case {
  const char* what;
  std::string base;   // an address record before the lines, or none
  std::string lines;  // after a sound record at 0x0000 and base
  bool taken;         // the one-step path takes the first of the lines
  bool ends = true;   // followed by the end record
  std::uint64_t depth = 0x100000;
  std::uint64_t offset = 0;  // of the image (the first record is below it when it is not 0)
};

// A character that is no hex digit at each of columns in the line.
void AddBadCharacters(std::vector<Case>& cases, const std::string& line, std::vector<size_t> columns) {
  for (const size_t column : columns) {
    for (const char c : {'G', '/', '`', '\x80'}) {
      cases.push_back({"a character that is no digit", "", With(line, column, c), false});
    }
  }
}

std::vector<Case> IntelCases() {
  std::vector<Case> cases = {
      {"a sound record, CR LF", "", kSound, true},
      {"a sound record, LF", "", WithLf(kSound), true},
      {"lower-case digits", "", Lower(kSound), true},
      {"the last record, no end-of-file record after it", "", kSound, true, false},
      {"the last line, without a line end", "", kSound.substr(0, kSound.size() - 2), false, false},
      {"15 bytes", "", DataRecord(0x0010, 15), false},
      {"17 bytes", "", DataRecord(0x0010, 17), false},
      {"count 10, a byte short", "", ":10001000" + kSound.substr(9, 30) + "00\r\n", false},
      {"count 10, a byte long", "", ":10001000" + kSound.substr(9, 34) + "00\r\n", false},
      {"a wrong checksum", "", With(kSound, 43, kSound[42] == '0' ? '1' : '0'), false},
      {"type 01 with 16 bytes", "", DataRecord(0x0000, 16, 0x01), false},
      {"type 04 with 16 bytes", "", DataRecord(0x0000, 16, 0x04), false},
      {"type 06", "", DataRecord(0x0010, 16, 0x06), false},
      {"two colons", "", ":" + kSound, false},
      {"a space before the line end", "", kSound.substr(0, 43) + " \r\n", false},
      {"CR alone, then the next record", "", kSound.substr(0, 44) + kSound, false},
      {"CR CR LF", "", kSound.substr(0, 44) + "\r\n", false},
      {"0x1A right after it", "", kSound + "\x1A" + "junk", true, false},
      {"0x00 after the checksum", "", kSound.substr(0, 43) + "\0\r\n"s, false},
      {"bytes 8 past the end of a segment", SegmentBase(0), DataRecord(0xFFF8, 16), false},
      {"a segment's last 16 bytes, then its first", SegmentBase(0x1000),
       DataRecord(0xFFF0, 16) + DataRecord(0x0000, 16), true},
      {"a linear base", LinearBase(0x0001), DataRecord(0xFFF0, 16) + DataRecord(0x0000, 16), true},
      {"past the depth", "", DataRecord(0x0010, 16), false, true, 0x18},
      {"up to the depth", "", DataRecord(0x0010, 16), true, true, 0x20},
      {"a depth of 8 bytes", "", DataRecord(0x0000, 16), false, true, 8},
      {"at the offset", "", DataRecord(0x0010, 16), true, true, 0x100000, 0x10},
      {"a byte below the offset", "", DataRecord(0x000F, 16), false, true, 0x100000, 0x10},
      {"the same bytes at the same address again", "", HexRecord(0x0000, Sixteen(0x01)), true},
      {"other bytes at the same address", "", HexRecord(0x0000, Sixteen(0x02)), true},
      {"a record below the one before", "", DataRecord(0x0008, 16) + DataRecord(0x0000, 16), true},
      {"many in a row", "",
       kSound + HexRecord(0x0020, Sixteen(1)) + HexRecord(0x0030, Sixteen(2)) + HexRecord(0x0050, Sixteen(3)) +
           HexRecord(0x0040, Sixteen(4)),
       true},
      {"a blank line", "", "\r\n" + kSound, false},
  };
  // Count, address, type, data (the blocks of the decoding: one, two,
  // three), checksum.
  AddBadCharacters(cases, kSound, {2, 3, 4, 7, 8, 9, 10, 17, 18, 25, 33, 34, 35, 41, 42, 43});
  return cases;
}

// The sound S-records of a case: 16 bytes at 0x0010.
const std::string kS1 = SRecord('1', 0x0010, Sixteen(0x5A));
const std::string kS2 = SRecord('2', 0x0010, Sixteen(0x5A));
const std::string kS3 = SRecord('3', 0x0010, Sixteen(0x5A));
const std::string kS9 = "S9030000FC\r\n";

// count bytes at address in an S-record of type.
std::string SData(char type, std::uint32_t address, size_t count) {
  std::vector<std::uint8_t> data;
  for (size_t i = 0; i < count; ++i) data.push_back(static_cast<std::uint8_t>(0x11 + i));
  return SRecord(type, address, data);
}

std::vector<Case> SrecCases() {
  std::vector<Case> cases = {
      {"S1, CR LF", "", kS1, true},
      {"S2, CR LF", "", kS2, true},
      {"S3, CR LF", "", kS3, true},
      {"S1, LF", "", WithLf(kS1), true},
      {"S3, LF", "", WithLf(kS3), true},
      {"lower-case digits", "", Lower(kS2, 2), true},
      {"S1, S2 and S3 in a row", "", kS1 + SData('2', 0x20, 16) + SData('3', 0x30, 16) + SData('1', 0x40, 16), true},
      {"the last record, no end record after it", "", kS3, true, false},
      {"the last line, without a line end", "", kS1.substr(0, kS1.size() - 2), false, false},
      {"15 bytes", "", SData('1', 0x10, 15), false},
      {"17 bytes", "", SData('2', 0x10, 17), false},
      {"count 13, a byte short", "", "S1130010" + kS1.substr(8, 30) + "00\r\n", false},
      {"count 13, a byte long", "", "S1130010" + kS1.substr(8, 34) + "00\r\n", false},
      {"a wrong checksum", "", With(kS2, 44, kS2[43] == '0' ? '1' : '0'), false},
      {"a count of data records that holds", "", kS1 + SData('1', 0x20, 16) + "S5030003F9\r\n", true},
      {"a count of data records that does not", "", kS1 + SData('1', 0x20, 16) + "S5030002FA\r\n", true},
      {"a header in between", "", "S0030000FC\r\n" + kS1, false},
      {"S4", "", With(kS1, 2, '4'), false},
      {"S5 with 16 bytes", "", With(kS1, 2, '5'), false},
      {"S9 with 16 bytes", "", With(kS1, 2, '9'), false},
      {"a record after the end", "", kS9 + kS1, false},
      {"a space before the line end", "", kS1.substr(0, 42) + " \r\n", false},
      {"CR alone, then the next record", "", kS1.substr(0, 43) + kS1, false},
      {"0x1A right after it", "", kS2 + "\x1A" + "junk", true, false},
      {"0x00 after the checksum", "", kS1.substr(0, 42) + "\0\r\n"s, false},
      {"past the depth", "", kS3, false, true, 0x18},
      {"up to the depth", "", kS1, true, true, 0x20},
      {"a depth of 8 bytes", "", SData('1', 0x0000, 16), false, true, 8},
      {"at the offset", "", kS2, true, true, 0x100000, 0x10},
      {"a byte below the offset", "", SData('3', 0x000F, 16), false, true, 0x100000, 0x10},
      {"other bytes at the same address", "", SRecord('2', 0x0000, Sixteen(0x02)), true},
      {"a record below the one before", "", SData('3', 0x0008, 16) + SData('1', 0x0000, 16), true},
      {"an address above 4 GiB less 16", "", SData('3', 0xFFFFFFF8, 16), false},
      {"a blank line", "", "\r\n" + kS1, false},
  };
  // Type, count, address, data (blocks one, two, three), checksum; for S1
  // and S3 as the fields fall.
  AddBadCharacters(cases, kS1, {2, 3, 4, 5, 8, 9, 18, 19, 34, 35, 41, 42});
  AddBadCharacters(cases, kS3, {3, 4, 5, 12, 13, 18, 19, 34, 35, 45, 46});
  return cases;
}

// The records the cases follow: a sound one at 0x0000, and their end.
const std::string kFirst = HexRecord(0x0000, Sixteen(0x01));
const std::string kFirstS = SRecord('1', 0x0000, Sixteen(0x01));

std::string IntelInput(const Case& c) { return kFirst + c.base + c.lines + (c.ends ? kEndOfFile : ""); }
std::string SrecInput(const Case& c) { return kFirstS + c.base + c.lines + (c.ends ? kS9 : ""); }

// The image builder's one-step path for the case's lines, after the first
// record and the address record (when there is one) read the general way.
template <bool srec>
bool TakesTheFirstLine(const Case& c) {
  TempDir dir;
  const CString path = dir.File("a.hex");
  WriteBytes(path, (srec ? SrecInput(c) + kS9 : IntelInput(c) + kEndOfFile));
  CStdioFile file;
  file.Open(path, CStdioFile::Mode::read);
  ByteImage image;
  ImageLayout layout;
  layout.wordBytes = 1;
  layout.depth = c.depth;
  layout.offset = c.offset;
  ImageBuilder builder(image, BoundsOf(layout, false), 0);
  AddressTracker addresses;
  bool taken = false;
  if constexpr (srec) {
    SrecLines lines(file);
    EXPECT_TRUE(file.ReadLine());
    EXPECT_EQ(lines.TakeLine(), std::nullopt);
    taken = TakeSoundSRecords(file, builder) > 0;
  } else {
    for (const bool read : {true, !c.base.empty()}) {
      if (!read) continue;
      RecordSource records(file);
      Record record;
      EXPECT_TRUE(records.NextDecoded<true>(record));
      addresses.TakeAddressRecord(record);
    }
    taken = TakeSoundDataRecords(file, addresses, builder) > 0;
  }
  file.Close();
  return taken;
}

TEST(ImageOneStep, TakesTheSoundRecordsOfSixteenBytesAndNoOthers) {
  for (const Case& c : IntelCases()) EXPECT_EQ(TakesTheFirstLine<false>(c), c.taken) << c.what << ": " << c.lines;
  for (const Case& c : SrecCases()) EXPECT_EQ(TakesTheFirstLine<true>(c), c.taken) << c.what << ": " << c.lines;
}

// The input of each case read with every buffer against the general reading.
void CheckAgainstTheGeneralReading(const std::vector<Case>& cases, std::string (*inputOf)(const Case&)) {
  // Shorter than any record line and the kernel's reach: every line read
  // the general way.
  constexpr size_t kGeneralOnly = 40;
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir.File("a.hex"), inputOf(c));
    // A second input that sets byte 0x17 (the eighth byte of the case's
    // record at 0x0010) to another value: a conflict naming its place.
    WriteBytes(dir.File("b.hex"), HexRecord(0x0017, {0xEE}) + kEndOfFile);
    for (const bool second : {false, true}) {
      const Outcome general = Read(dir, second, kGeneralOnly, c.depth, c.offset);
      for (size_t buffer = 49; buffer <= 160; ++buffer) {
        ASSERT_EQ(Read(dir, second, buffer, c.depth, c.offset), general)
            << c.what << ", buffer " << buffer << ": " << c.lines;
      }
      EXPECT_EQ(Read(dir, second, CStdioFile::kDefaultBufferSize, c.depth, c.offset), general) << c.what;
    }
  }
}

TEST(ImageOneStep, GivesWhatTheGeneralReadingGivesWhereverTheReadBufferEnds) {
  CheckAgainstTheGeneralReading(IntelCases(), IntelInput);
  CheckAgainstTheGeneralReading(SrecCases(), SrecInput);
}

}  // namespace
