// --format: the input read as a byte image (extended addressing, strict
// checks, up to the end-of-file record) and written as words; every byte in
// its place or a problem naming its line and column, and no output at all
// for an input with a problem.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

// ConvertToImageBytes, which must leave nothing behind beside the output.
Imaged Convert(const ImageOptions& options, const std::string& input,
               const std::optional<std::string>& oldOutput = std::nullopt) {
  Imaged imaged = ConvertToImageBytes(options, input, oldOutput);
  // A function that returns a value cannot hold an ASSERT, which returns without one. The check is
  // therefore an EXPECT: a stray file fails the test, and the caller still gets the result to
  // examine.
  EXPECT_EQ(imaged.leftBehind, std::vector<std::string>{});
  return imaged;
}

// At the default width an address after @ counts 16-bit words, so byte 0x0004 shows up as @0002.
// Cases with width 8 show byte addresses unchanged.
ImageOptions Vmem(unsigned width = 16) { return ImageOf(ImageFormat::vmem, width); }

// The offset is a byte address that becomes the start of word 0. The options are taken by value,
// so a test can derive several variants from one base without changing it.
ImageOptions WithOffset(ImageOptions options, std::uint64_t offset) {
  options.layout.offset = offset;
  return options;
}

// The depth counts words, not bytes: 9 words of 16 bits end before byte 0x12, counted from the
// offset.
ImageOptions WithDepth(ImageOptions options, std::uint64_t depth) {
  options.layout.depth = depth;
  return options;
}

struct PlacementCase {
  const char* what;
  ImageOptions options;
  std::string input;
  std::string output;
};

// Bytes are little-endian by default, so 1, 2 becomes 0201. The wrap case starts at 0x10000 +
// 0xFFFE = 0x1FFFE, word FFFF, and its third byte falls back to 0x10000, word 8000; with a linear
// base it goes on to 0x20000, word 10000, which needs five digits and so widens the address before
// it. In the last case the line is counted from the start of the run, not from a multiple of
// sixteen: after four 32-bit words the fifth goes on a new line without an address.
TEST(Image, EveryByteLandsWhereItsRecordPutsIt) {
  const PlacementCase cases[] = {
      {"records in descending order", Vmem(),
       HexRecord(0x0004, {5, 6}) + HexRecord(0x0002, {3, 4}) + HexRecord(0x0000, {1, 2}) + kEndOfFile,
       "@0000 0201 0403 0605\r\n"},
      {"a record that fills a gap between two others", Vmem(8),
       HexRecord(0x0000, {1}) + HexRecord(0x0003, {4}) + HexRecord(0x0000, {1, 2, 3, 4}) + kEndOfFile,
       "@0000 01 02 03 04\r\n"},
      {"a segment offset wraps inside its 64 KiB", Vmem(),
       SegmentBase(0x1000) + HexRecord(0xFFFE, {1, 2, 3, 4}) + kEndOfFile, "@8000 0403\r\n@FFFF 0201\r\n"},
      {"a linear base does not wrap", Vmem(),
       LinearBase(0x0001) + HexRecord(0xFFFE, {1, 2, 3, 4}) + kEndOfFile, "@0FFFF 0201 0403\r\n"},
      {"bytes above 4 GiB keep their address", Vmem(8),
       LinearBase(0xFFFF) + HexRecord(0xFFFF, {0xAA, 0xBB}) + kEndOfFile, "@0FFFFFFFF AA BB\r\n"},
      {"start addresses put nothing", Vmem(),
       HexRecord(0, {0, 0, 0x10, 0}, 0x03) + HexRecord(0, {0x20, 0, 0, 0}, 0x05) + HexRecord(0, {1, 2}) +
           kEndOfFile,
       "@0000 0201\r\n"},
      {"nothing after the end-of-file record is read", Vmem(),
       HexRecord(0, {1, 2}) + kEndOfFile + "not a record\r\n", "@0000 0201\r\n"},
      {"the same value twice is no conflict", Vmem(),
       HexRecord(0, {1, 2, 3, 4}) + HexRecord(1, {2, 3}) + kEndOfFile, "@0000 0201 0403\r\n"},
      {"word 0 at the offset", WithOffset(Vmem(), 0x1001),
       HexRecord(0x1001, {1, 2, 3}) + HexRecord(0x1011, {4}) + kEndOfFile, "@0000 0201 0003\r\n@0008 0004\r\n"},
      {"no data: no words", Vmem(), kEndOfFile, ""},
      {"sixteen bytes a line", Vmem(),
       HexRecord(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) + kEndOfFile,
       "@0000 0100 0302 0504 0706 0908 0B0A 0D0C 0F0E\r\n1110 1312\r\n"},
      {"a run that goes on after a line starts in the middle", Vmem(32),
       HexRecord(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) + kEndOfFile,
       "@0001 04030201 08070605 0C0B0A09 100F0E0D\r\n14131211\r\n"},
  };
  for (const PlacementCase& c : cases) {
    const Imaged imaged = Convert(c.options, c.input);
    EXPECT_EQ(imaged.Error(), "") << c.what;
    // The placeholder keeps a missing output apart from an empty one: the case without data
    // expects a file that exists and holds nothing.
    EXPECT_EQ(imaged.output.value_or("(none)"), c.output) << c.what;
  }
}

TEST(Image, DenseFormatsWriteEveryWordUpToTheDepthOrTheLastData) {
  ImageOptions bin = ImageOf(ImageFormat::bin);
  // A fill other than zero shows which bytes were padded, and keeps NUL out of the literals below,
  // where it would end the expected string early.
  bin.layout.fill = 0xFF;
  const std::string input = HexRecord(0x0001, {1, 2}) + HexRecord(0x0006, {3}) + kEndOfFile;
  // The last data is at byte 6, in the 16-bit word 3, so four words are written and byte 7 is
  // fill.
  EXPECT_EQ(Convert(bin, input).output, "\xFF\x01\x02\xFF\xFF\xFF\x03\xFF");
  // Five words make ten bytes, one word of fill more than the data needs.
  EXPECT_EQ(Convert(WithDepth(bin, 5), input).output, "\xFF\x01\x02\xFF\xFF\xFF\x03\xFF\xFF\xFF");
  // With byte 1 as the start of word 0, the data ends exactly at the end of word 2, so no fill
  // comes before or after it.
  EXPECT_EQ(Convert(WithOffset(bin, 1), input).output, "\x01\x02\xFF\xFF\xFF\x03");
  // vmem is sparse: a depth only bounds it.
  EXPECT_EQ(Convert(WithDepth(Vmem(), 5), input).output, "@0000 0100 0002\r\n@0003 0003\r\n");
}

// The words of a MIF (ranges spelt out), a COE vector or a Lattice memory
// file, in order, as their text writes them.
std::vector<std::string> WordsOf(ImageFormat format, const std::string& text) {
  std::vector<std::string> words;
  std::istringstream lines(text);
  bool inData = false;
  for (std::string line; std::getline(lines, line);) {
    // Strips the carriage return that getline leaves and the separators, so "0201,\r" becomes
    // "0201". For a line with nothing else, find_last_not_of gives npos, and npos + 1 is 0, which
    // clears the line.
    line.erase(line.find_last_not_of("\r,;") + 1);
    if (!inData) {
      // These are the header lines after stripping, one for each format. Lines up to and including
      // the header are skipped, so settings such as a radix are never taken for words.
      inData = line == "CONTENT BEGIN" || line == "memory_initialization_vector=" || line == "#Data";
      continue;
    }
    // Closes the MIF content. The test applies to the other formats too, but N is no hex digit, so
    // no word can match it.
    if (line == "END") break;
    if (format != ImageFormat::mif) {
      words.push_back(line);
      continue;
    }
    const std::string word = line.substr(line.find(" : ") + 3);
    size_t count = 1;
    if (line[0] == '[') {
      const size_t dots = line.find("..");
      // For "[0003..0007] : 0000" stoul stops at the bracket and at the first dot, giving 7 - 3 +
      // 1 = 5 copies. Both addresses are hex and the range includes its two ends.
      count = std::stoul(line.substr(dots + 2), nullptr, 16) - std::stoul(line.substr(1), nullptr, 16) + 1;
    }
    words.insert(words.end(), count, word);
  }
  return words;
}

TEST(Image, TheDenseTextFormatsWriteTheSameWordsAtEveryWidthInBothByteOrders) {
  // Two segments, an odd first byte, gaps, a partial last word.
  const std::string input = HexRecord(0x0001, {0x11, 0x22, 0x33, 0x44, 0x55}) + HexRecord(0x000A, {0x66, 0x77}) +
                            SegmentBase(0x0002) + HexRecord(0x0000, {0x88, 0x99, 0xAA}) + kEndOfFile;
  for (const unsigned width : {8u, 16u, 32u, 64u}) {
    for (const bool bigEndian : {false, true}) {
      // Captures width and bigEndian by reference, so each call uses the current round of the
      // loops. The formats differ in nothing but their text.
      const auto words = [&](ImageFormat format) {
        ImageOptions options = ImageOf(format, width);
        options.layout.bigEndian = bigEndian;
        return WordsOf(format, Convert(options, input).output.value_or(""));
      };
      const std::vector<std::string> mif = words(ImageFormat::mif);
      // The last byte is at 0x20 + 2 = 0x22, so the image has 0x23 bytes, rounded up to whole
      // words: 35, 18, 9 and 5 for the four widths. This also catches a failed conversion, since
      // empty lists would compare equal in the two checks below.
      EXPECT_EQ(mif.size(), (0x23 + width / 8 - 1) / (width / 8)) << width;
      EXPECT_EQ(words(ImageFormat::coe), mif) << width << (bigEndian ? " big-endian" : "");
      EXPECT_EQ(words(ImageFormat::lattice), mif) << width << (bigEndian ? " big-endian" : "");
    }
  }
}

// One input and the whole text of the one problem it must raise. A problem of the whole input,
// such as no record at all, has no position in front.
struct ProblemCase {
  const char* what;
  ImageOptions options;
  std::string input;
  std::string error;  // "LINE:COLUMN: text"
};

const std::string kFourBytes = HexRecord(0x0010, {1, 2, 3, 4});  // 0x10 to 0x13

// In a record the colon is column 1 and the data starts at column 10, two columns a byte, so the
// third data byte is at 14 and the checksum after four bytes at 18. The limits are exclusive: 9
// words of 16 bits from 0 end at 0x12, and 2 words of 32 bits from offset 0x8 end at 0x10, so the
// byte at that address is the first one refused. 256 MiB is 0x10000000 in the same way.
TEST(Image, AByteWithoutAPlaceStopsTheFileNamingItsLineAndColumn) {
  const ProblemCase cases[] = {
      {"another value at a byte already set", Vmem(), kFourBytes + HexRecord(0x0012, {0xAA}) + kEndOfFile,
       "2:10: byte 0x00000012 already set to 03 by line 1"},
      {"the first byte that differs", Vmem(), kFourBytes + HexRecord(0x0011, {2, 3, 0xFF}) + kEndOfFile,
       "2:14: byte 0x00000013 already set to 04 by line 1"},
      {"the line of the record that set it, among many",
       Vmem(), HexRecord(0, {1, 2}) + HexRecord(2, {3, 4}) + HexRecord(4, {5, 6}) + HexRecord(3, {0xFF}) + kEndOfFile,
       "4:10: byte 0x00000003 already set to 04 by line 2"},
      {"the same byte reached through a segment and a linear base", Vmem(),
       SegmentBase(0x0100) + HexRecord(0x0010, {1}) + LinearBase(0) + HexRecord(0x1010, {2}) + kEndOfFile,
       "4:10: byte 0x00001010 already set to 01 by line 2"},
      {"below the offset", WithOffset(Vmem(), 0x12), kFourBytes + kEndOfFile,
       "1:10: byte 0x00000010 is below the offset 0x00000012"},
      {"the part of a wrapped record below the offset", WithOffset(Vmem(), 0x18000),
       SegmentBase(0x1000) + HexRecord(0xFFFF, {1, 2}) + kEndOfFile,
       "2:12: byte 0x00010000 is below the offset 0x00018000"},
      {"beyond the depth", WithDepth(Vmem(), 9), kFourBytes + kEndOfFile,
       "1:14: byte 0x00000012 is beyond the depth of 9 words"},
      {"beyond the depth counted from the offset", WithDepth(WithOffset(ImageOf(ImageFormat::mif, 32), 0x8), 2),
       kFourBytes + kEndOfFile, "1:10: byte 0x00000010 is beyond the depth of 2 words"},
      {"a dense image of more than 256 MiB without a depth", ImageOf(ImageFormat::bin),
       HexRecord(0, {1}) + LinearBase(0x1000) + HexRecord(0, {2}) + kEndOfFile,
       "3:10: byte 0x10000000 would make the image larger than 256 MiB without --depth"},
      {"two records 4 GiB apart", ImageOf(ImageFormat::coe),
       HexRecord(0, {1}) + LinearBase(0xFFFF) + HexRecord(0xFFF0, {2}) + kEndOfFile,
       "3:10: byte 0xFFFFFFF0 would make the image larger than 256 MiB without --depth"},
      {"the records are checked as --strict checks them", Vmem(),
       kFourBytes + ":0400100001020304E3\r\n" + kEndOfFile, "2:18: checksum mismatch (expected E2)"},
      {"an input without any record", Vmem(), "\r\n\r\n", "no record in the file"},
      {"a type the image has no use for", Vmem(), HexRecord(0, {1}, 0x06) + kEndOfFile,
       "1:8: unknown record type 06"},
      {"the first problem in the input wins", Vmem(),
       kFourBytes + HexRecord(0x0010, {9}) + ":0400100001020304E3\r\n" + kEndOfFile,
       "2:10: byte 0x00000010 already set to 01 by line 1"},
  };
  for (const ProblemCase& c : cases) {
    const Imaged imaged = Convert(c.options, c.input);
    EXPECT_FALSE(imaged.converted) << c.what;
    EXPECT_EQ(imaged.Error(), c.error) << c.what;
    // Reading stops at the first problem, so a later checksum error must not add a second entry.
    EXPECT_EQ(imaged.problems.size(), 1u) << c.what;
    // No old output was given, so there must be no file at all, not even an empty one.
    EXPECT_FALSE(imaged.output) << c.what << ": no output for an input with a problem";
  }
}

TEST(Image, InputsAreReadAsOtherToolsReadThem) {
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    std::vector<std::string> problems;  // warnings
  };
  const Case cases[] = {
      {"blank lines between records are skipped", "\r\n" + HexRecord(0, {1, 2}) + "\n\r\n" + kEndOfFile,
       "@0000 0201\r\n", {}},
      {"a missing end-of-file record is a warning", HexRecord(0, {1, 2}), "@0000 0201\r\n",
       {"2: warning: no end-of-file record"}},
      {"after blank lines too", HexRecord(0, {1, 2}) + "\r\n", "@0000 0201\r\n",
       {"3: warning: no end-of-file record"}},
  };
  for (const Case& c : cases) {
    const Imaged imaged = Convert(Vmem(), c.input);
    EXPECT_TRUE(imaged.converted) << c.what;
    EXPECT_EQ(imaged.output.value_or("(none)"), c.output) << c.what;
    // Compares the whole list, so the case with blank lines also proves that they raise no
    // warning.
    EXPECT_EQ(imaged.problems, c.problems) << c.what;
  }
}

TEST(Image, TheLastByteInsideTheBoundsIsFine) {
  // The four bytes end at 0x13, and ten 16-bit words cover 0x00 to 0x13; a depth of 9 is refused
  // in the test of problems above.
  EXPECT_TRUE(Convert(WithDepth(Vmem(), 10), kFourBytes + kEndOfFile).converted);
  EXPECT_TRUE(Convert(WithOffset(Vmem(), 0x10), kFourBytes + kEndOfFile).converted);
  // A sparse image has no limit without a depth; a dense one with a depth none but it.
  const std::string farApart = HexRecord(0, {1}) + LinearBase(0xFFFF) + HexRecord(0xFFF0, {2}) + kEndOfFile;
  // Byte 0xFFFFFFF0 is word 7FFFFFF8. The gap of nearly 4 GiB costs nothing here, because a new
  // address skips it.
  EXPECT_EQ(Convert(Vmem(), farApart).output, "@00000000 0001\r\n@7FFFFFF8 0002\r\n");
  // A depth of 0x80000000 words of 16 bits is 4 GiB, just enough for the last record. The text
  // stays short because MIF writes the gap as one range.
  const Imaged mif = Convert(WithDepth(ImageOf(ImageFormat::mif), 0x80000000), farApart);
  EXPECT_EQ(mif.Error(), "");
  EXPECT_NE(mif.output.value_or("").find("[00000001..7FFFFFF7] : 0000;\r\n7FFFFFF8 : 0002;\r\n"),
            std::string::npos);
}

TEST(Image, AnOldOutputStaysAsItWasWhenTheInputHasAProblem) {
  const std::string old = "an older image\r\n";
  const std::string inputs[] = {
      kFourBytes + ":0400100001020304E3\r\n" + kEndOfFile,  // a strict check
      kFourBytes + HexRecord(0x0012, {0xAA}) + kEndOfFile,  // a conflict
      "\r\n",                                                // no record at all
  };
  // One sparse and one dense format, as the old file must survive a failure with either.
  for (const ImageFormat format : {ImageFormat::vmem, ImageFormat::bin}) {
    for (const std::string& input : inputs) {
      const Imaged imaged = Convert(ImageOf(format), input, old);
      EXPECT_FALSE(imaged.converted) << input;
      // An optional without a value is unequal to any string, so a deleted old output fails here
      // just as a changed one does.
      EXPECT_EQ(imaged.output, old) << input;
    }
    // Byte 0x10 is word 4 at 32 bits. The dense image starts with sixteen bytes of fill, built
    // with a count because a literal would end at its first NUL.
    EXPECT_EQ(Convert(ImageOf(format, 32), kFourBytes + kEndOfFile, old).output,
              format == ImageFormat::vmem ? "@0004 04030201\r\n" : std::string(16, '\0') + "\x01\x02\x03\x04")
        << "a good input replaces the old output";
  }
}

}  // namespace
