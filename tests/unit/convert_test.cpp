// Both methods without options on real files: input bytes in, output bytes
// and reported problems out.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/ProblemText.h"
#include "tests/support/TestFiles.h"
#include "convert/words/Convert.h"

namespace {

using namespace std::string_literals;

const std::string kFormatMessage = "请选择正确格式的文件";

struct Outcome {
  std::string output;
  std::vector<std::string> messages;  // DescribeProblem of each problem reported
};

Outcome Convert(Method method, const std::string& input) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, input);
  ProblemRecorder recorder;
  ConvertFile(method, {}, path, recorder);
  EXPECT_EQ(ReadBytes(path), input) << "the input is never modified";
  std::vector<std::string> messages;
  for (const Problem& problem : recorder.problems) messages.push_back(Utf8FromUtf16(DescribeProblem(problem)));
  return {ReadBytes(OutputPathFor(method, path)), messages};
}

// Converts the file at path without options, discarding the problems.
ConvertOutcome ConvertQuietly(Method method, const CString& path, const BufferSizes& sizes = {}) {
  ProblemRecorder recorder;
  return ConvertFile(method, {}, path, recorder, sizes);
}

struct Case {
  const char* what;
  std::string input;
  std::string method1;
  std::string method2;
  bool formatMessage = false;
};

const Case kCases[] = {
    {"data record", ":0400100001020304E2\r\n", "@0008 0201 0403\r\n", ":0400080002010403E2\r\n"},
    {"odd count keeps the last byte before the checksum", ":03000000010203F7\r\n", "@0000 0201\r\n",
     ":03000000020103F7\r\n"},
    {"count larger than the data: the checksum is taken as a word", ":0400100001E2\r\n", "@0008 E201 \r\n",
     ":04000800E201\r\n"},
    {"short last word repeated", ":04001000010203\r\n", "@0008 0201 0303\r\n", ":0400080002010303\r\n"},
    {"extended address record converted like data", ":020000040000FA\r\n", "@0000 0000\r\n",
     ":020000040000FA\r\n"},
    {"end-of-file record", ":00000001FF\r\n", "", ":00000001FF\r\n"},
    {"count 05 takes two words", ":0500100001020304AAE2\r\n", "@0008 0201 0403\r\n",
     ":0500080002010403AAE2\r\n"},
    {"lower-case data stays lower case", ":04fffe0001a2b3c4e2\r\n", "@7FFF a201 c4b3\r\n",
     ":047FFF00a201c4b3e2\r\n"},
    {"only a colon", ":\r\n", "@0000\r\n", ":0000\r\n"},
    {"all leading colons go", ":::0400100001020304E2\r\n", "@0008 0201 0403\r\n", ":0400080002010403E2\r\n"},
    {"negative address", ":00-FFF00\r\n", "@FFFFF801\r\n", ":00FFFFF80100\r\n"},
    {"LF line ends and a last line without one", ":0200000001020C\n:00000001FF", "@0000 0201\r\n",
     ":0200000002010C\r\n:00000001FF\r\n"},
    {"empty file", "", "", ""},
    {"a file whose first line is the end-of-file record", ":00000001FF\r\n:0400100001020304E2\r\n", "",
     ":00000001FF\r\n:0400080002010403E2\r\n"},
    {"type 01 with data still ends method 1", ":0400100101020304E2\r\n:0200000001020C\r\n", "",
     ":0400080102010403E2\r\n:0200000002010C\r\n"},
    {"no end-of-file record: converted to the last line", ":0200000001020C\r\n:0200020003040C\r\n",
     "@0000 0201\r\n@0001 0403\r\n", ":0200000002010C\r\n:0200010004030C\r\n"},
    {"0x00 first on a line ends the input quietly", ":0200000001020C\r\n\0:0200000001020C\r\n"s,
     "@0000 0201\r\n", ":0200000002010C\r\n"},
    {"0x1A ends the input", ":0200000001020C\r\n\x1A:0200000001020C\r\n", "@0000 0201\r\n",
     ":0200000002010C\r\n"},
    {"CR-only line ends make one long line", ":0200000001020C\r:0200020003040C\r:00000001FF\r",
     "@0000 0201\r\n", ":0200000002010C\r:0200020003040C\r:00000001FF\r\r\n"},
    {"a line starting with a space fails", " :0200000001020C\r\n", "", "", true},
    {"a byte-order mark fails the first line", "\xEF\xBB\xBF:0200000001020C\r\n", "", "", true},
    {"a blank line ends the file with the message, earlier records kept",
     ":0200000001020C\r\n\r\n:0200020003040C\r\n", "@0000 0201\r\n", ":0200000002010C\r\n", true},
    {"lines after the end-of-file record: method 1 never reads them",
     ":00000001FF\r\nnot a record\r\n", "", ":00000001FF\r\n", false},
};

TEST(Conversion, ExampleLines) {
  for (const Case& c : kCases) {
    const Outcome one = Convert(Method::wordImage, c.input);
    const Outcome two = Convert(Method::wordRecords, c.input);
    EXPECT_EQ(one.output, c.method1) << c.what;
    EXPECT_EQ(two.output, c.method2) << c.what;
    EXPECT_EQ(one.messages, c.formatMessage ? std::vector{kFormatMessage} : std::vector<std::string>{})
        << c.what;
  }
}

TEST(Conversion, Method2ReadsPastTheEndRecordSoATrailingBlankLineIsReported) {
  const Outcome blank = Convert(Method::wordRecords, ":0200000001020C\r\n:00000001FF\r\n\r\n");
  EXPECT_EQ(blank.output, ":0200000002010C\r\n:00000001FF\r\n");
  EXPECT_EQ(blank.messages, std::vector{kFormatMessage});
  const Outcome single = Convert(Method::wordRecords, ":0200000001020C\r\n:00000001FF\r\n");
  EXPECT_TRUE(single.messages.empty()) << "one line end after the last record is not a blank line";
  const Outcome method1 = Convert(Method::wordImage, ":0200000001020C\r\n:00000001FF\r\n\r\n");
  EXPECT_TRUE(method1.messages.empty());
}

TEST(Conversion, ACountOfFFOnAShortLineWritesEveryAnnouncedSpace) {
  const Outcome one = Convert(Method::wordImage, ":FF0000\r\n");
  EXPECT_EQ(one.output, "@0000" + std::string(127, ' ') + "\r\n");
}

TEST(Conversion, FormatFailureReportsTheLineAndKeepsWhatWasWritten) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, ":0200000001020C\r\n:0200020003040C\r\nbad\r\n:0200040005060C\r\n");
  ProblemRecorder recorder;
  const ConvertOutcome outcome = ConvertFile(Method::wordImage, {}, path, recorder);
  ASSERT_FALSE(outcome.Converted());
  EXPECT_EQ(outcome.stoppedBy->line, 3u);
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"prog.hex:3: " + kFormatMessage});
  EXPECT_EQ(ReadBytes(dir.File("prog_converted.txt")), "@0000 0201\r\n@0001 0403\r\n");
}

TEST(Conversion, TheMessageIsShownWhileBothFilesAreStillOpen) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  const CString desPath = dir.File("prog_converted.txt");
  WriteBytes(path, ":0200000001020C\r\nbad\r\n");
  struct ProbingSink final : ProblemSink {
    CString desPath;
    bool outputWasOpen = false;
    void Report(const Problem&) override {
      try {
        CStdioFile probe;
        probe.Open(desPath, CStdioFile::Mode::write);
      } catch (const CFileException& error) {
        outputWasOpen = error.GetCause() == CFileException::Cause::sharingViolation;
      }
    }
  } sink;
  sink.desPath = desPath;
  ConvertFile(Method::wordImage, {}, path, sink);
  EXPECT_TRUE(sink.outputWasOpen);
  EXPECT_EQ(ReadBytes(desPath), "@0000 0201\r\n");
}

TEST(Conversion, FirstLineFailingLeavesAnEmptyOutput) {
  const Outcome converted = Convert(Method::wordImage, "@0000 0201\r\n");
  EXPECT_EQ(converted.output, "");
  EXPECT_EQ(converted.messages, std::vector{kFormatMessage});
}

TEST(Conversion, AnExistingOutputIsReplaced) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, ":0200000001020C\r\n");
  WriteBytes(dir.File("prog_converted2.txt"), std::string(1000, 'x'));
  ConvertQuietly(Method::wordRecords, path);
  EXPECT_EQ(ReadBytes(dir.File("prog_converted2.txt")), ":0200000002010C\r\n");
}

TEST(Conversion, AnInputThatCannotBeOpenedCreatesNoOutput) {
  TempDir dir;
  const CString path = dir.File("missing.hex");
  EXPECT_THROW(ConvertQuietly(Method::wordImage, path), CFileException);
  EXPECT_FALSE(Exists(dir.File("missing_converted.txt")));
}

TEST(Conversion, AnOutputThatIsTheInputByAnotherNameIsRefusedNotEmptied) {
  TempDir dir;
  const CString target = dir.File("_converted.txt");
  const CString link = dir.File("prog");  // its output name is <dir>/_converted.txt
  WriteBytes(target, ":0200000001020C\r\n");
  std::filesystem::create_symlink(Utf8FromUtf16(target), Utf8FromUtf16(link));
  try {
    ConvertQuietly(Method::wordImage, link);
    ADD_FAILURE() << "converted onto its own input";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::outputIsInput);
    EXPECT_EQ(error.GetFileName(), target);
  }
  EXPECT_EQ(ReadBytes(target), ":0200000001020C\r\n");
}

TEST(Conversion, SmallBuffersGiveTheSameOutput) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  std::string input;
  for (const Case& c : kCases) input += c.formatMessage ? "" : c.input.substr(0, c.input.find('\0'));
  input.erase(input.find('\x1A'));
  WriteBytes(path, input);
  for (const Method method : {Method::wordImage, Method::wordRecords}) {
    ConvertQuietly(method, path);
    const std::string expected = ReadBytes(OutputPathFor(method, path));
    for (const size_t size : {size_t{2}, size_t{3}, size_t{7}, size_t{61}}) {
      ConvertQuietly(method, path, {size, size});
      EXPECT_EQ(ReadBytes(OutputPathFor(method, path)), expected) << "buffer " << size;
    }
  }
}

}  // namespace
