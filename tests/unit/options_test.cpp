// The command line's options --extended, --strict and --fix-checksums: on
// real files, through the conversion and through the built wexal-convert,
// and against objcopy and srec_cat on a multi-segment image made here.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "TestFiles.h"
#include "convert/ConvertOptions.h"

namespace {

using namespace std::string_literals;

const ConvertOptions kExtended{.extended = true};
const ConvertOptions kStrict{.strict = true};
const ConvertOptions kFix{.fixChecksums = true};
const ConvertOptions kExtendedFix{.extended = true, .fixChecksums = true};

// "LINE:COLUMN: what is wrong", "LINE: format" or "" when the file converted.
std::string Describe(const RecordError& error) {
  if (error.Ok()) return "";
  const std::string line = std::to_string(error.line);
  if (error.problem == RecordProblem::formatCheck) return line + ": format";
  return line + ":" + std::to_string(error.column) + ": " + Utf8FromUtf16(DescribeRecordProblem(error));
}

struct Outcome {
  std::string output;
  std::string error;  // as Describe gives it
};

Outcome ConvertWith(Method method, const ConvertOptions& options, const std::string& input,
                    const BufferSizes& sizes = {}) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, input);
  const RecordError error = ConvertFileWithOptions(method, options, path, sizes);
  return {ReadBytes(OutputPathFor(method, path)), Describe(error)};
}

Outcome ConvertPlain(Method method, const std::string& input, const BufferSizes& sizes = {}) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, input);
  const ConvertResult result = ConvertFile(method, path, nullptr, sizes);
  const std::string error = result.FormatOk() ? "" : std::to_string(result.failedLine) + ": format";
  return {ReadBytes(OutputPathFor(method, path)), error};
}

// --- All options off: the plain methods, byte for byte -------------------

TEST(OptionsOff, GiveThePlainMethodsByteForByte) {
  const std::string longLine = ":FF0010000102" + std::string(3000, '7') + "\r\n";
  const std::string inputs[] = {
      ":0400100001020304E2\r\n:03000000010203F7\r\n:0400100001E2\r\n:04001000010203\r\n",
      ":020000040000FA\r\n:0500100001020304AAE2\r\n:04fffe0001a2b3c4e2\r\n:\r\n",
      ":::0400100001020304E2\r\n:00-FFF00\r\n:0x1F00\r\n:zz0000\r\n",
      ":0200000001020C\n:00000001FF\n:0200000001020C",
      ":0400100101020304E2\r\n:0200000001020C\r\n:00000001FF\r\nnot a record\r\n",
      ":0200000001020C\r\n\0:0200000001020C\r\n"s,
      ":0200000001020C\r:0200020003040C\r:00000001FF\r",
      ":0200000001020C\r\n\r\n:0200020003040C\r\n",
      ":0200000001020C\r\n\x1A:0200000001020C\r\n",
      " :0200000001020C\r\n",
      longLine + longLine + ":00000001FF\r\n",
      ":0400\0" "1000garbage\r\n:0200000001020C\r\n"s,
      "",
  };
  const BufferSizes sizes[] = {{}, {2, 2}, {7, 5}};
  for (const std::string& input : inputs) {
    for (const Method method : {Method::one, Method::two}) {
      for (const BufferSizes& size : sizes) {
        const Outcome plain = ConvertPlain(method, input, size);
        const Outcome withOptions = ConvertWith(method, {}, input, size);
        EXPECT_EQ(withOptions.output, plain.output) << input.substr(0, 60);
        EXPECT_EQ(withOptions.error, plain.error) << input.substr(0, 60);
      }
    }
  }
}

// --- --strict ---------------------------------------------------------------

struct StrictCase {
  const char* what;
  std::string input;
  std::string error;  // for both methods
};

const std::string kEnd = ":00000001FF\r\n";

const StrictCase kStrictCases[] = {
    {"a valid file", ":0400100001020304E2\r\n:03000000010203F7\r\n" + kEnd, ""},
    {"lower-case digits are hex digits", ":04fffe0001a2b3c4e5\r\n" + kEnd, ""},
    {"LF line ends and no line end at the very end", ":0400100001020304E2\n:00000001FF", ""},
    {"every address record type is known", ":020000021000EC\r\n:020000040001F9\r\n:0400000300001000E9\r\n"
     ":0400000520000000D7\r\n" + kEnd, ""},
    {"checksum", ":0400100001020304E3\r\n" + kEnd, "1:18: checksum mismatch (expected E2)"},
    {"checksum of the end-of-file record", ":0400100001020304E2\r\n:00000001FE\r\n",
     "2:10: checksum mismatch (expected FF)"},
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
    {"no checksum", ":00000001\r\n", "1:10: record too short"},
    {"only a colon", ":\r\n" + kEnd, "1:2: record too short"},
    {"unknown type", ":0400100601020304DC\r\n" + kEnd, "1:8: unknown record type 06"},
    {"extended linear address with four bytes", ":0400000400010000F7\r\n" + kEnd,
     "1:2: record type 04 needs a byte count of 02"},
    {"end-of-file record with data", ":0100000100FE\r\n", "1:2: record type 01 needs a byte count of 00"},
    {"start address with two bytes", ":020000051000E9\r\n" + kEnd, "1:2: record type 05 needs a byte count of 04"},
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
    for (const Method method : {Method::one, Method::two}) {
      EXPECT_EQ(ConvertWith(method, kStrict, c.input).error, c.error) << c.what;
      EXPECT_EQ(ConvertWith(method, kStrict, c.input, {3, 3}).error, c.error) << c.what << ", small buffers";
    }
  }
}

TEST(Strict, ConvertsValidRecordsLikeThePlainMethod) {
  const std::string input = ":0400100001020304E2\r\n:04fffe0001a2b3c4e5\r\n:03000000010203F7\r\n" + kEnd;
  for (const Method method : {Method::one, Method::two}) {
    EXPECT_EQ(ConvertWith(method, kStrict, input).output, ConvertPlain(method, input).output);
  }
}

TEST(Strict, KeepsTheRecordsBeforeTheBadOne) {
  const std::string input = ":0400100001020304E2\r\n:0400100001020304E3\r\n:03000000010203F7\r\n" + kEnd;
  EXPECT_EQ(ConvertWith(Method::one, kStrict, input).output, "@0008 0201 0403\r\n");
  EXPECT_EQ(ConvertWith(Method::two, kStrict, input).output, ":0400080002010403E2\r\n");
}

TEST(Strict, Method1StopsAtTheEndOfFileRecordAndMethod2ReadsOn) {
  const std::string input = kEnd + ":0400100001020304E3\r\n";
  EXPECT_EQ(ConvertWith(Method::one, kStrict, input).error, "");
  EXPECT_EQ(ConvertWith(Method::two, kStrict, input).error, "2:18: checksum mismatch (expected E2)");
}

// --- --extended ---------------------------------------------------------------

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
    EXPECT_EQ(ConvertWith(Method::one, kExtended, c.input).output, c.method1) << c.what;
    EXPECT_EQ(ConvertWith(Method::two, kExtended, c.input).output, c.method2) << c.what;
  }
}

TEST(Extended, CombinesWithStrict) {
  const std::string input = ":020000040002F8\r\n:0400100001020304E2\r\n:0400140005060708CF\r\n" + kEnd;
  const ConvertOptions options{.extended = true, .strict = true};
  const Outcome outcome = ConvertWith(Method::one, options, input);
  EXPECT_EQ(outcome.output, "@10008 0201 0403\r\n");
  EXPECT_EQ(outcome.error, "3:18: checksum mismatch (expected CE)");
}

// --- --fix-checksums ------------------------------------------------------------

struct FixCase {
  const char* what;
  std::string input;
  std::string output;
};

const FixCase kFixCases[] = {
    {"data record", ":0400100001020304E2\r\n", ":0400080002010403EA\r\n"},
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
    EXPECT_EQ(ConvertWith(Method::two, kFix, c.input).output, c.output) << c.what;
    EXPECT_EQ(ConvertWith(Method::two, kFix, c.input, {2, 2}).output, c.output) << c.what << ", small buffers";
  }
}

TEST(FixChecksums, CombinesWithExtendedAndTheResultPassesStrict) {
  const std::string input =
      ":020000040002F8\r\n:0400100001020304E2\r\n:020000021234B6\r\n:03001000010203E7\r\n" + kEnd;
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, input);
  EXPECT_TRUE(ConvertFileWithOptions(Method::two, kExtendedFix, path).Ok());
  const CString output = OutputPathFor(Method::two, path);
  EXPECT_EQ(ReadBytes(output),
            ":020000040001F9\r\n:0400080002010403EA\r\n:020000040000FA\r\n:0391A800020103BE\r\n" + kEnd);
  EXPECT_EQ(Describe(ConvertFileWithOptions(Method::two, kStrict, output)), "");
}

// --- wexal-convert ------------------------------------------------------------------

struct ShellRun {
  int status;
  std::string out;
};

// Runs a shell command; its standard output and exit status.
ShellRun Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::string out;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs wexal-convert in dir with arguments split at spaces; standard error
// comes back as out.
ShellRun WexalConvert(const TempDir& dir, const std::string& arguments, const std::string& input = "") {
  std::vector<std::string> args;
  std::istringstream words(arguments);
  for (std::string word; words >> word;) args.push_back(word);
  const CliRun run = RunCli(dir, args, input);
  return {run.status, run.err};
}

TEST(CommandLine, FixChecksumsNeedsMethod2) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), ":0400100001020304E2\r\n");
  const ShellRun run = WexalConvert(dir, "-m 1 --fix-checksums a.hex");
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "wexal-convert: --fix-checksums needs --method 2");
  EXPECT_FALSE(Exists(dir.File("a_converted.txt")));
  EXPECT_EQ(WexalConvert(dir, "--fix-checksums --method 2 a.hex").status, 0);
  EXPECT_EQ(ReadBytes(dir.File("a_converted2.txt")), ":0400080002010403EA\r\n");
}

TEST(CommandLine, StrictNamesFileLineAndColumnAndTheBatchGoesOn) {
  TempDir dir;
  WriteBytes(dir.File("bad.hex"), ":0400100001020304E2\r\n:0400100001020304E3\r\n" + kEnd);
  WriteBytes(dir.File("good.hex"), ":0400100001020304E2\r\n" + kEnd);
  const ShellRun run = WexalConvert(dir, "--strict -m 1 bad.hex good.hex");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "bad.hex:2:18: checksum mismatch (expected E2)\n");
  EXPECT_EQ(ReadBytes(dir.File("bad_converted.txt")), "@0008 0201 0403\r\n");
  EXPECT_EQ(ReadBytes(dir.File("good_converted.txt")), "@0008 0201 0403\r\n");
}

TEST(CommandLine, OptionsWorkOnStandardStreams) {
  TempDir dir;
  const ShellRun strict = WexalConvert(dir, "-m 2 --strict -", ":0400100001020304E2\r\n\r\n");
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.out, "standard input:2:1: empty line\n");
  const ShellRun extended = WexalConvert(dir, "-m 1 --extended -", ":020000040002F8\r\n:0400100001020304E2\r\n");
  EXPECT_EQ(extended.status, 0);
  EXPECT_EQ(ReadBytes(dir.File(".stdout")), "@10008 0201 0403\r\n");
}

TEST(CommandLine, WithoutStrictABadLineIsTheFormatFailure) {
  TempDir dir;
  WriteBytes(dir.File("a.hex"), ":0400100001020304E2\r\n\r\n");
  const ShellRun run = WexalConvert(dir, "-m 2 --extended a.hex");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "a.hex:2: 请选择正确格式的文件\n");
}

TEST(CommandLine, HelpShowsEachOptionWithAnExample) {
  TempDir dir;
  ASSERT_EQ(WexalConvert(dir, "--help").status, 0);
  const std::string help = ReadBytes(dir.File(".stdout"));
  for (const std::string option : {"--extended", "--strict", "--fix-checksums"}) {
    EXPECT_NE(help.find("\n  " + option + " "), std::string::npos) << option;
    bool example = false;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      example = example || (line.find("wexal-convert -m ") != std::string::npos &&
                            line.find(" " + option + " ") != std::string::npos);
    }
    EXPECT_TRUE(example) << "no example of " << option;
  }
}

// --- A multi-segment image from the toolchain, against srec_cat -----------------

// Bytes at a segment address (type 02 records), across a 64 KiB boundary
// above 512 MiB and near the top of the 4 GiB space (type 04), with an entry
// point (type 05). Even sizes at even addresses, so every byte is in a word.
constexpr const char* kImageSource = R"(
#define B8(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7
__attribute__((used, section(".seg"))) const unsigned char seg[40] = {B8(1), B8(9), B8(17), B8(25), B8(33)};
__attribute__((used, section(".cross"))) const unsigned char cross[48] =
    {B8(0x40), B8(0x48), B8(0x50), B8(0x58), B8(0x60), B8(0x68)};
__attribute__((used, section(".top"))) const unsigned char top[20] = {B8(0xA0), B8(0xA8), 0xFE, 0xED, 0xFA, 0xCE};
)";

// Makes dir/image.hex with the C++ compiler of this build and objcopy.
void MakeImage(const TempDir& dir) {
  const std::string source = (dir.Path() / "image.c").string();
  const std::string elf = (dir.Path() / "image.elf").string();
  WriteBytes(Utf16FromUtf8(source), kImageSource);
  const std::string link = std::string(WEXAL_TEST_COMPILER) + " -x c -nostdlib -static -no-pie" +
                           " -Wl,--build-id=none -Wl,-e,0x20000000 -Wl,--section-start=.seg=0x12340" +
                           " -Wl,--section-start=.cross=0x2001FFE8 -Wl,--section-start=.top=0xFFFFFF00" +
                           " -o " + Quoted(elf) + " " + Quoted(source) + " 2>&1";
  ASSERT_EQ(Shell(link).status, 0) << link;
  const std::string objcopy = std::string(WEXAL_TEST_OBJCOPY) + " -O ihex " + Quoted(elf) + " " +
                              Quoted((dir.Path() / "image.hex").string()) + " 2>&1";
  ASSERT_EQ(Shell(objcopy).status, 0) << objcopy;
}

using WordMap = std::map<std::uint64_t, std::string>;

// The words of a word image ("@ADDRESS WORD WORD..." lines, any address
// width, any number of words a line), by word address. A word written twice
// is an error.
WordMap WordsOfImage(const std::string& text) {
  WordMap words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '@') continue;
    std::istringstream fields(line.substr(1));
    std::string field;
    fields >> field;
    std::uint64_t address = std::stoull(field, nullptr, 16);
    while (fields >> field) {
      EXPECT_TRUE(words.emplace(address++, field).second) << "word written twice: " << line;
    }
  }
  return words;
}

// The words of method 2's extended records: type 04 gives the high 16 bits
// of the word address, each data record the low 16 bits and its words.
WordMap WordsOfRecords(const std::string& text) {
  WordMap words;
  std::uint64_t high = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::string type = line.substr(7, 2);
    const std::string data = line.substr(9, std::stoul(line.substr(1, 2), nullptr, 16) * 2);
    if (type == "04") high = std::stoull(data, nullptr, 16) << 16;
    if (type != "00") continue;
    std::uint64_t address = high + std::stoull(line.substr(3, 4), nullptr, 16);
    for (size_t i = 0; i < data.size(); i += 4) {
      EXPECT_TRUE(words.emplace(address++, data.substr(i, 4)).second) << "word written twice: " << line;
    }
  }
  return words;
}

// The words srec_cat makes of dir/image.hex as a 16-bit word image.
WordMap SrecCatWords(const TempDir& dir) {
  const ShellRun reference = Shell("srec_cat " + Quoted((dir.Path() / "image.hex").string()) +
                                   " -intel -byte-swap 2 -o - -vmem 16");
  EXPECT_EQ(reference.status, 0);
  return WordsOfImage(reference.out);
}

bool HaveSrecCat() { return Shell("command -v srec_cat >/dev/null 2>&1").status == 0; }

TEST(ToolchainImage, CarriesEveryKindOfAddressRecordAndPassesStrict) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  const std::string hex = ReadBytes(dir.File("image.hex"));
  for (const char* type : {"00", "01", "02", "04", "05"}) {
    bool found = false;
    std::istringstream lines(hex);
    for (std::string line; std::getline(lines, line);) found = found || line.substr(7, 2) == type;
    EXPECT_TRUE(found) << "no record of type " << type;
  }
  const ShellRun run = WexalConvert(dir, "-m 1 --strict --extended image.hex");
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST(ToolchainImage, ExtendedMethod1AgreesWithSrecCatWordForWord) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  WordMap expected;
  ASSERT_NO_FATAL_FAILURE(expected = SrecCatWords(dir));
  ASSERT_FALSE(expected.empty());
  ASSERT_GT(expected.rbegin()->first, 0x7FFFFF80u) << "the image reaches the top of the address space";

  ASSERT_EQ(WexalConvert(dir, "-m 1 --extended image.hex").status, 0);
  EXPECT_EQ(WordsOfImage(ReadBytes(dir.File("image_converted.txt"))), expected);
}

TEST(ToolchainImage, ExtendedMethod2WithFixedChecksumsAgreesWithSrecCatAndObjcopyReadsIt) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed (Debian package srecord)";
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(MakeImage(dir));
  WordMap expected;
  ASSERT_NO_FATAL_FAILURE(expected = SrecCatWords(dir));

  ASSERT_EQ(WexalConvert(dir, "-m 2 --extended --fix-checksums image.hex").status, 0);
  const std::string output = (dir.Path() / "image_converted2.txt").string();
  EXPECT_EQ(WordsOfRecords(ReadBytes(Utf16FromUtf8(output))), expected);
  // objcopy checks every checksum as it reads Intel HEX.
  const ShellRun read = Shell(std::string(WEXAL_TEST_OBJCOPY) + " -I ihex -O binary " + Quoted(output) + " " +
                         Quoted((dir.Path() / "image.bin").string()) + " 2>&1");
  EXPECT_EQ(read.status, 0) << read.out;
}

}  // namespace
