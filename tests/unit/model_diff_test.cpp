// The converter against the plain model of fuzz/Model.cpp: a table of inputs,
// each converted from a real file with every combination of options, must
// give the model's output bytes and problems; and the behaviours of the
// extended options, pinned to their exact bytes and messages in both.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "fuzz/ConverterRun.h"
#include "fuzz/Model.h"

namespace {

using namespace std::string_literals;

const std::string kEnd = ":00000001FF\r\n";

// Converts input, written to a real file, with the converter.
ModelResult ConvertWithTheConverter(Method method, const ConvertOptions& options, const std::string& input,
                                    const BufferSizes& sizes = {}) {
  TempDir dir;
  const CString path = dir.File(std::string(kModelFileName));
  WriteBytes(path, input);
  return RunConverter(method, options, path, sizes);
}

struct Case {
  const char* what;
  std::string input;
};

const Case kCases[] = {
    // Reading and the plain rules.
    {"valid records", ":0400100001020304E2\r\n:03000000010203F7\r\n:04fffe0001a2b3c4e5\r\n" + kEnd},
    {"short and garbage lines", ":0400100001E2\r\n:04001000010203\r\n:\r\n:::0400100001020304E2\r\n:00-FFF00\r\n"
     ":0x1F00\r\n" + kEnd},
    {"LF line ends, no line end at the end", ":0200000001020C\n:0200020003040C\n:00000001FF"},
    {"0x00 first on a line ends the input", ":0200000001020C\r\n\0:00000001FF\r\n"s},
    {"0x00 inside a line ends its text", ":0200000001\0" "020C\r\n:00000001FF\r\n"s},
    {"0x1A ends the input", ":0200000001020C\r\n\x1A" ":00000001FF\r\n"},
    {"lone CRs are text", ":0200000001020C\r:0200020003040C\r:00000001FF\r"},
    {"a blank line between records", ":0200000001020C\r\n\r\n:0200020003040C\r\n" + kEnd},
    {"a line not starting with a colon", ":0200000001020C\r\n 0200020003040C\r\n" + kEnd},
    {"no end-of-file record", ":0200000001020C\r\n:0200020003040C\r\n"},
    {"an empty file", ""},
    {"records after the end-of-file record", kEnd + ":0400100001020304E3\r\nnot a record\r\n"},
    {"a line longer than any record", ":FF001000" + std::string(600, '7') + "\r\n" + kEnd},
    // Strict verification.
    {"a bad checksum", ":0400100001020304E3\r\n" + kEnd},
    {"a second colon", "::0400100001020304E2\r\n" + kEnd},
    {"a character that is no hex digit", ":0400100001020G04E2\r\n" + kEnd},
    {"too short", ":00000001\r\n"},
    {"a byte count that does not match", ":0300100001020304E2\r\n" + kEnd},
    {"an unknown type", ":0400100601020304DC\r\n" + kEnd},
    {"a type with a fixed byte count", ":0400000400010000F7\r\n" + kEnd},
    {"an extended linear address record at a nonzero address", ":020010040001E9\r\n" + kEnd},
    {"an extended segment address record at a nonzero address", ":020010020100EB\r\n" + kEnd},
    {"a start address record at a nonzero address", ":0400100300001000D9\r\n" + kEnd},
    {"a start linear address record at a nonzero address", ":0400100520000000C7\r\n" + kEnd},
    {"an end-of-file record at any address", ":0400100001020304E2\r\n:00FFFF0101\r\n:0200000001020C\r\n"},
    // Extended addressing.
    {"a linear base", ":020000040001F9\r\n:020010000102EB\r\n:02000004FFFFFC\r\n:02FFFE00aabb9C\r\n" + kEnd},
    {"start address records and other types", ":0400000300001000E9\r\n:0400000520000000D7\r\n"
     ":020010060102E5\r\n" + kEnd},
    {"a segment wrap", ":020000021000EC\r\n:04FFFE0001020304F5\r\n:021000000102EB\r\n" + kEnd},
    {"a segment wrap across a high word", ":02000002F80004\r\n:06FFFE00010203040506E8\r\n" + kEnd},
    {"a segment wrap of an odd count", ":020000021000EC\r\n:05FFFC000102030405F1\r\n:03FFFE00aabbccCF\r\n" + kEnd},
    {"a segment wrap of a record that is not whole", ":020000021000EC\r\n:04FFFE000102\r\n" + kEnd},
    {"a linear base does not wrap", ":020000040001F9\r\n:04FFFE0001020304F5\r\n" + kEnd},
    {"a segment wrap of the longest record", ":020000021000EC\r\n:FF0100" + std::string(2 * 256, 'a') + "\r\n" + kEnd},
    {"a data record at an odd address", ":020000040001F9\r\n:020010000102EB\r\n:020011000102EA\r\n" + kEnd},
    {"no data at an odd address", ":020000040001F9\r\n:00001100EF\r\n" + kEnd},
    {"an odd address from the segment base", ":020000020FFFEE\r\n:10FFF400101112131415161718191A1B1C1D1E1F85\r\n"
     ":020011000102EA\r\n" + kEnd},
    {"more colons before an odd count and an odd address", ":020000040001F9\r\n:::03001000010203E7\r\n"
     "::020011000102EA\r\n" + kEnd},
    {"odd byte counts", ":020000040001F9\r\n:03001000010203E7\r\n:01002000AA35\r\n:0100000001FE\r\n" + kEnd},
    {"lower-case fields", ":020000021000EC\r\n:0a0010000102030405060708090aaf\r\n:04fffe0001020304F5\r\n"
     ":0400100a01020304d8\r\n" + kEnd},
    {"a segment base, then a linear one", ":020000021000EC\r\n:020000040001F9\r\n:04FFFE0001020304F5\r\n" + kEnd},
    {"a record that ends where its segment ends", ":020000021000EC\r\n:02FFFE000102FE\r\n" + kEnd},
    {"an odd address below zero", ":02000002-FFF00\r\n:020010000102EB\r\n:020011000102EA\r\n" + kEnd},
    {"a wrap with more after the record", ":020000021000EC\r\n:04FFFE0001020304F5" + std::string(600, 'x') + "\r\n" + kEnd},
    {"0x00 inside a record that would wrap", ":020000021000EC\r\n:04FFFE000102\0" "0304F5\r\n"s + kEnd},
    {"garbage address records", ":02000002-FFF00\r\n:020010000102EB\r\n:02000004zz00FA\r\n:0400100001\r\n"
     ":0x0010000102\r\n:02000004\r\n:0200100001\r\n" + kEnd},
    // Fixed checksums.
    {"checksums to fix", ":0400100001020304E3\r\n:0400100001020304\r\n:0400100001020304E2 junk\r\n"
     ":03001000010203E7\r\n:0400100001E2\r\n:04001000010G0304E2\r\n" + kEnd},
    // Everything together.
    {"an image of every record type", ":020000021234B6\r\n:10000000000102030405060708090A0B0C0D0E0F78\r\n"
     ":020000042001D9\r\n:10FFF000404142434445464748494A4B4C4D4E4F89\r\n:02000002F80004\r\n"
     ":08FFFC000102030405060708D9\r\n:0400000520000000D7\r\n" + kEnd},
    {"an image with a bad record after a wrap", ":020000021000EC\r\n:04FFFE0001020304F5\r\n:03001000010203E7\r\n"
     ":0400100001020304E3\r\n" + kEnd},
    {"an odd byte count in lower case", ":020000040001F9\r\n:0b0010000102030405060708090a0bA3\r\n" + kEnd},
};

// Converts c with every combination of options, with the default and with
// tiny buffers, and expects the model's results.
void ExpectTheModelsResults(const Case& c) {
  const BufferSizes sizes[] = {{}, {3, 2}};
  for (const Method method : {Method::wordImage, Method::wordRecords}) {
    for (const ConvertOptions& options : OptionCombinations(method)) {
      const ModelResult model = ModelConvert(ModelRequestFor(method, options), c.input);
      for (const BufferSizes& size : sizes) {
        const ModelResult converted = ConvertWithTheConverter(method, options, c.input, size);
        const std::string where = std::string(c.what) + ", " + DescribeRequest(method, options) +
                                  ", read buffer " + std::to_string(size.read);
        EXPECT_EQ(converted.output, model.output) << where;
        EXPECT_EQ(converted.problems, model.problems) << where;
        EXPECT_EQ(converted.stopped, model.stopped) << where;
      }
    }
  }
}

TEST(ModelDiff, EveryCaseWithEveryOptionCombinationAgreesWithTheModel) {
  for (const Case& c : kCases) ExpectTheModelsResults(c);
}

// One conversion and all it gives.
struct Pin {
  const char* what;
  Method method;
  ConvertOptions options;
  std::string input;
  std::string output;
  std::vector<std::string> problems;
  bool stopped = false;
};

const ConvertOptions kExtended{.extended = true};
const ConvertOptions kStrict{.strict = true};
const ConvertOptions kEverything{.extended = true, .strict = true, .fixChecksums = true};
const ConvertOptions kExtendedStrict{.extended = true, .strict = true};

const std::string kWrap = ":020000021000EC\r\n:04FFFE0001020304F5\r\n" + kEnd;
const std::string kWrapAcrossHighWord = ":02000002F80004\r\n:06FFFE00010203040506E8\r\n" + kEnd;
const std::string kOddAddress = ":020000040001F9\r\n:020010000102EB\r\n:020011000102EA\r\n" + kEnd;
const std::string kOddAddressProblem =
    "in.hex:3:4: data record starts at an odd address (0x00010011); --format writes memory images of any alignment";

const Pin kPins[] = {
    {"method 1 splits a record at its segment's end", Method::wordImage, kExtended, kWrap,
     "@FFFF 0201\r\n@8000 0403\r\n", {}},
    {"method 2 splits it into records with computed checksums", Method::wordRecords, kExtended, kWrap,
     ":020000040000FA\r\n:02FFFF000201FD\r\n:02800000040377\r\n" + kEnd, {}},
    {"method 1 across a high word", Method::wordImage, kExtended, kWrapAcrossHighWord,
     "@83FFF 0201\r\n@7C000 0403 0605\r\n", {}},
    {"method 2 writes a high word record before each piece", Method::wordRecords, kExtended, kWrapAcrossHighWord,
     ":020000040008F2\r\n:023FFF000201BD\r\n:020000040007F3\r\n:04C00000040306052A\r\n" + kEnd, {}},
    {"the pad word of an odd count goes with the second piece", Method::wordImage, kExtended,
     ":020000021000EC\r\n:05FFFC000102030405F1\r\n" + kEnd, "@FFFE 0201 0403\r\n@8000 0005\r\n",
     {"in.hex:2:2: warning: odd byte count 05: the last byte is written as the word 0005"}},
    {"method 1 refuses an odd address", Method::wordImage, kExtended, kOddAddress, "@8008 0201\r\n",
     {kOddAddressProblem}, true},
    {"method 2 refuses an odd address", Method::wordRecords, kExtended, kOddAddress,
     ":020000040000FA\r\n:028008000201EB\r\n", {kOddAddressProblem}, true},
    {"method 1 pads an odd count and warns", Method::wordImage, kExtended,
     ":020000040001F9\r\n:03001000010203E7\r\n:01002000aa35\r\n" + kEnd, "@8008 0201 0003\r\n@8010 00aa\r\n",
     {"in.hex:2:2: warning: odd byte count 03: the last byte is written as the word 0003",
      "in.hex:3:2: warning: odd byte count 01: the last byte is written as the word 00aa"}},
    {"strict refuses an address record at a nonzero address", Method::wordImage, kStrict,
     ":020010040001E9\r\n" + kEnd, "", {"in.hex:1:4: record type 04 needs the address 0000"}, true},
    {"strict takes an end-of-file record at any address", Method::wordRecords, kStrict,
     ":0400100001020304E2\r\n:00FFFF0101\r\n", ":0400080002010403E2\r\n:007FFF0101\r\n", {}},
    {"all three options on a wrap and an odd count", Method::wordRecords, kEverything,
     ":020000021000EC\r\n:04FFFE0001020304F5\r\n:020000040001F9\r\n:03001000010203E7\r\n" + kEnd,
     ":020000040000FA\r\n:02FFFF000201FD\r\n:02800000040377\r\n:038008000201036F\r\n" + kEnd, {}},
    {"extended and strict: the warning, then the bad record", Method::wordImage, kExtendedStrict,
     ":020000040001F9\r\n:03001000010203E7\r\n:03001000010203E8\r\n" + kEnd, "@8008 0201 0003\r\n",
     {"in.hex:2:2: warning: odd byte count 03: the last byte is written as the word 0003",
      "in.hex:3:16: checksum mismatch (expected E7)"},
     true},
};

TEST(ModelDiff, ExtendedOptionsGiveTheseBytesAndProblemsInBoth) {
  for (const Pin& pin : kPins) {
    const ModelResult model = ModelConvert(ModelRequestFor(pin.method, pin.options), pin.input);
    const ModelResult converted = ConvertWithTheConverter(pin.method, pin.options, pin.input);
    for (const auto& [name, result] : {std::pair{"model", &model}, std::pair{"converter", &converted}}) {
      EXPECT_EQ(result->output, pin.output) << pin.what << ": " << name;
      EXPECT_EQ(result->problems, pin.problems) << pin.what << ": " << name;
      EXPECT_EQ(result->stopped, pin.stopped) << pin.what << ": " << name;
    }
  }
}

}  // namespace
