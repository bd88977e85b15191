// The plain methods say, once per file and kind, where their output is not
// the file's memory; the output stays what it was, byte for byte, and so
// does the exit status. Without the command line's request (as Wexal.exe
// converts) nothing is said.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string kAsData =
    "warning: address record (type 02 to 05) written as data (N); --extended reads them as addresses";
const std::string kSwapped =
    "warning: address record (type 02 to 05) written with its value's bytes swapped (N); --extended turns them "
    "into word addresses";
const std::string kDropped =
    "warning: odd byte count, the last byte not written (N); --extended writes it as a word of its own";
const std::string kOdd =
    "warning: data record at an odd address, written at the word below (N); --format writes memory images of "
    "any alignment";

// "FILE:LINE: " and the warning with its count in place of N.
std::string Warning(int line, const std::string& text, int records) {
  const std::string count = std::to_string(records) + (records == 1 ? " such record" : " such records");
  std::string with = text;
  with.replace(with.find("(N)"), 3, "(" + count + ")");
  return "fw.hex:" + std::to_string(line) + ": " + with + "\n";
}

struct Case {
  const char* what;
  const char* method;
  std::string input;
  std::string err;
  int status = 0;
};

TEST(PlainWarnings, OncePerFileAndKindWithTheFirstLineAndACount) {
  const std::string linear = ":020000040001F9\r\n";
  const std::string segment = ":020000021000EC\r\n";
  const std::string start = ":0400000500000000F7\r\n";
  const std::string odd = ":0400110001020304E1\r\n";      // at the odd address 0011
  const std::string oddCount = ":03000000010203F7\r\n";    // three bytes
  const std::string oddBoth = ":03000100010203F6\r\n";     // three bytes at 0001
  const std::string plain = ":0400100001020304E2\r\n";
  const std::string end = ":00000001FF\r\n";
  const std::string emptyLinear = ":00000004FC\r\n";       // no value to swap
  const Case cases[] = {
      {"an ordinary file", "1", plain + plain + end, ""},
      {"an ordinary file", "2", plain + end, ""},
      {"address records", "1", plain + linear + plain + segment + start + end,
       Warning(2, kAsData, 3)},
      {"address records", "2", plain + linear + segment + start + end, Warning(2, kSwapped, 3)},
      {"an address record without a value", "1", emptyLinear + end, Warning(1, kAsData, 1)},
      {"an address record without a value", "2", emptyLinear + end, ""},
      {"odd byte counts", "1", plain + oddCount + oddCount + end, Warning(2, kDropped, 2)},
      {"odd byte counts", "2", oddCount + end, ""},
      {"odd addresses", "1", odd + plain + odd + end, Warning(1, kOdd, 2)},
      {"odd addresses", "2", plain + odd + end, Warning(2, kOdd, 1)},
      {"all three, in kind order", "1", oddBoth + plain + linear + end,
       Warning(3, kAsData, 1) + Warning(1, kDropped, 1) + Warning(1, kOdd, 1)},
      {"after method 1's end-of-file record nothing counts", "1", plain + end + linear + odd, ""},
      {"method 2 reads on past it", "2", plain + end + linear, Warning(3, kSwapped, 1)},
      {"a file that stops: the warnings up to there, after its error", "1", linear + "oops\r\n" + linear,
       "fw.hex:2: 请选择正确格式的文件\n" + Warning(1, kAsData, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", method " + c.method);
    TempDir dir;
    WriteBytes(dir.File("fw.hex"), c.input);
    const CliRun run = RunCli(dir, {"-m", c.method, "fw.hex"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    // The output is the plain method's, byte for byte.
    const Method method = std::string(c.method) == "1" ? Method::wordImage : Method::wordRecords;
    const Converted quiet = ConvertBytes(method, {}, c.input);
    EXPECT_EQ(ReadBytes(dir.File(std::string("fw") + (method == Method::wordImage ? "_converted.txt" : "_converted2.txt"))),
              quiet.output);
    // Asked for by nobody, as Wexal.exe converts: only the format check is reported.
    EXPECT_EQ(quiet.problems.size(), c.status == 1 ? 1u : 0u);
  }
}

TEST(PlainWarnings, ExtendedAddressingHasNone) {
  TempDir dir;
  WriteBytes(dir.File("fw.hex"), ":020000040001F9\r\n:0400100001020304E2\r\n:00000001FF\r\n");
  for (const char* method : {"1", "2"}) {
    const CliRun run = RunCli(dir, {"-m", method, "--extended", "fw.hex"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
}

TEST(PlainWarnings, StandardInputIsNamedSo) {
  TempDir dir;
  const CliRun run = RunCli(dir, {"-m", "1", "-"}, ":020000040001F9\r\n:00000001FF\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "@0000 0100\r\n");
  EXPECT_EQ(run.err, "standard input:1: warning: address record (type 02 to 05) written as data (1 such record); "
                     "--extended reads them as addresses\n");
}

}  // namespace
