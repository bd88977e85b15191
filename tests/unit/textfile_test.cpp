// Text mode on raw bytes, checked with buffers small enough that every line
// end, CR LF pair, 0x1A and 0x00 falls across a buffer boundary somewhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "convert/words/Convert.h"
#include "framework/StdioFile.h"

namespace {

using namespace std::string_literals;

const size_t kBufferSizes[] = {2, 3, 5, 64, CStdioFile::kDefaultBufferSize};

std::vector<std::string> ReadAllLines(const CString& path, size_t bufferSize) {
  CStdioFile file(bufferSize);
  file.Open(path, CStdioFile::Mode::read);
  std::vector<std::string> lines;
  while (file.ReadLine()) {
    std::string line;
    for (std::string_view piece; !(piece = file.LineText()).empty();) {
      line += piece;
      file.Consume(piece.size());
    }
    lines.push_back(line);
  }
  EXPECT_FALSE(file.ReadLine()) << "the end of the input stays the end";
  file.Close();
  return lines;
}

TEST(TextFileReading, LineRules) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF and LF end lines", "ab\r\ncd\nef\r\n", {"ab", "cd", "ef"}},
      {"last line without line end", "ab\ncd", {"ab", "cd"}},
      {"empty lines", "\r\n\n:x\r\n\r\n", {"", "", ":x", ""}},
      {"a lone CR is text", "a\rb\r\nc\r", {"a\rb", "c\r"}},
      {"CR CR LF", "a\r\r\nb", {"a\r", "b"}},
      {"0x1A ends the input", "ab\r\ncd\x1A" "ef\r\ngh\r\n", {"ab", "cd"}},
      {"0x1A at a line start", "ab\r\n\x1A" "cd\r\n", {"ab"}},
      {"0x1A after a CR", "ab\r\x1A\n", {"ab\r"}},
      {"0x00 first ends the input", "ab\r\n\0cd\r\nef\r\n"s, {"ab"}},
      {"0x00 later ends the text, the rest of the line goes", "ab\0cd\r\nef\r\n"s, {"ab", "ef"}},
      {"0x00 then 0x1A in the rest", "ab\0c\x1A" "d\r\nef\r\n"s, {"ab"}},
      {"0x00 on the last line", "ab\r\ncd\0ef"s, {"ab", "cd"}},
      {"bytes above 0x7F are characters", "\xEF\xBB\xBF:\xFF\r\n", {"\xEF\xBB\xBF:\xFF"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const CString path = dir.File("in.hex");
    WriteBytes(path, c.bytes);
    for (const size_t size : kBufferSizes) {
      EXPECT_EQ(ReadAllLines(path, size), c.lines) << c.what << ", buffer " << size;
    }
  }
}

TEST(TextFileReading, ALineTakenFromTheBytesAheadIsReadOnFromLikeAnyOther) {
  TempDir dir;
  const CString path = dir.File("in.hex");
  WriteBytes(path, ":ab\r\n:cd\n:ef\r\n");
  CStdioFile file(64);
  file.Open(path, CStdioFile::Mode::read);
  EXPECT_EQ(file.BytesAhead(), "") << "nothing is read before the first line";
  ASSERT_TRUE(file.ReadLine());
  EXPECT_EQ(file.BytesAhead(), "") << "the current line is not read to its end";
  file.Consume(file.LineText().size());
  ASSERT_EQ(file.LineText(), "");
  EXPECT_EQ(file.BytesAhead(), ":cd\n:ef\r\n");
  file.TakeLine(3, 1);
  EXPECT_EQ(file.LineNumber(), 2u);
  EXPECT_EQ(file.BytesAhead(), ":ef\r\n");
  ASSERT_TRUE(file.ReadLine());
  EXPECT_EQ(file.LineNumber(), 3u);
  EXPECT_EQ(file.LineText(), ":ef");
  file.Consume(3);
  EXPECT_FALSE(file.ReadLine());
  EXPECT_EQ(file.BytesAhead(), "");
}

TEST(TextFileReading, LongLinesComeInPiecesOfTheBuffer) {
  TempDir dir;
  const CString path = dir.File("long.hex");
  const std::string line(100000, ':');
  WriteBytes(path, line + "x\r\nnext");
  CStdioFile file(4096);
  file.Open(path, CStdioFile::Mode::read);
  ASSERT_TRUE(file.ReadLine());
  EXPECT_LE(file.LineText().size(), 4096u);
  EXPECT_EQ(file.SkipLeading(':'), line.size());
  char rest[8];
  EXPECT_EQ(file.ReadText(rest, sizeof rest), 1u);
  EXPECT_EQ(rest[0], 'x');
  ASSERT_TRUE(file.ReadLine());
  EXPECT_EQ(file.LineNumber(), 2u);
  EXPECT_EQ(file.LineText(), "next");
}

// Lines of every length up to a few pages, with lone CRs, CR LF pairs and LFs
// falling at every offset of a buffer and of a page.
std::string VariedText() {
  std::string text;
  for (size_t length = 0; text.size() < 100000; length = (length * 7 + 13) % 9000) {
    text += std::string(length, 'x');
    text += length % 3 == 0 ? "\r" : "";
    text += length % 2 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(TextFileReading, PageSizedBuffersGiveTheSameLines) {
  TempDir dir;
  const CString path = dir.File("varied.hex");
  WriteBytes(path, VariedText());
  const std::vector<std::string> expected = ReadAllLines(path, CStdioFile::kDefaultBufferSize);
  for (const size_t size : {size_t{4095}, size_t{4096}, size_t{8192}, size_t{12345}}) {
    EXPECT_EQ(ReadAllLines(path, size), expected) << "buffer " << size;
  }
}

TEST(TextFileWriting, PageSizedBuffersWriteEveryByteOnce) {
  TempDir dir;
  const CString path = dir.File("out.txt");
  const std::string text = VariedText();
  for (const size_t size : {size_t{8192}, size_t{12345}, size_t{65536}}) {
    CStdioFile file(size);
    file.Open(path, CStdioFile::Mode::write);
    for (size_t at = 0, chunk = 1; at < text.size(); at += chunk, chunk = chunk * 3 % 20011 + 1) {
      file.WriteString(std::string_view(text).substr(at, chunk));
    }
    file.Close();
    EXPECT_EQ(ReadBytes(path), text) << "buffer " << size;
  }
}

TEST(TextFileWriting, BytesAsTheyAreAndCrLfLineEnds) {
  TempDir dir;
  const CString path = dir.File("out.txt");
  for (const size_t size : kBufferSizes) {
    CStdioFile file(size);
    file.Open(path, CStdioFile::Mode::write);
    file.WriteString("@0000 \xFF\r");
    file.WriteLineEnd();
    file.WriteString(std::string(10000, 'x'));
    file.WriteLineEnd();
    file.Close();
    EXPECT_EQ(ReadBytes(path), "@0000 \xFF\r\r\n" + std::string(10000, 'x') + "\r\n") << size;
  }
}

TEST(TextFileWriting, CreatingEmptiesAnExistingFile) {
  TempDir dir;
  const CString path = dir.File("out.txt");
  WriteBytes(path, "old contents that are longer");
  CStdioFile file;
  file.Open(path, CStdioFile::Mode::write);
  file.WriteString("new");
  file.Close();
  EXPECT_EQ(ReadBytes(path), "new");
}

TEST(TextFileWriting, BufferedOutputIsKeptWhenTheFileIsReleasedWithoutClose) {
  TempDir dir;
  const CString path = dir.File("out.txt");
  {
    CStdioFile file;
    file.Open(path, CStdioFile::Mode::write);
    file.WriteString("kept");
  }
  EXPECT_EQ(ReadBytes(path), "kept");
}

TEST(TextFileOpening, FailuresNameTheFileAndTheCause) {
  using Cause = CFileException::Cause;
  TempDir dir;
  const CString missing = dir.File("missing.hex");
  const CString folder = Utf16FromUtf8(dir.Path().string());
  const CString inMissingFolder = dir.File("no/such/folder.txt");
  const struct {
    const char* what;
    CString path;
    CStdioFile::Mode mode;
    Cause cause;
    std::string message;
  } cases[] = {
      {"missing input", missing, CStdioFile::Mode::read, Cause::fileNotFound,
       Utf8FromUtf16(missing) + " was not found."},
      {"folder as input", folder, CStdioFile::Mode::read, Cause::isDirectory,
       Utf8FromUtf16(folder) + " is a folder, not a file."},
      {"folder as output", folder, CStdioFile::Mode::write, Cause::isDirectory,
       Utf8FromUtf16(folder) + " is a folder, not a file."},
      {"output in a missing folder", inMissingFolder, CStdioFile::Mode::write, Cause::fileNotFound,
       Utf8FromUtf16(inMissingFolder) + " was not found."},
  };
  for (const auto& c : cases) {
    CStdioFile file;
    try {
      file.Open(c.path, c.mode);
      ADD_FAILURE() << c.what << ": opened";
    } catch (const CFileException& error) {
      EXPECT_EQ(error.GetCause(), c.cause) << c.what;
      EXPECT_EQ(error.GetFileName(), c.path) << c.what;
      EXPECT_EQ(Utf8FromUtf16(error.GetErrorMessage()), c.message) << c.what;
    }
  }
}

TEST(TextFileOpening, AFileOpenHereCannotBeOpenedAgainAndIsNotEmptied) {
  TempDir dir;
  const CString path = dir.File("in.hex");
  WriteBytes(path, ":00000001FF\r\n");
  CStdioFile input;
  input.Open(path, CStdioFile::Mode::read);
  CStdioFile output;
  try {
    output.Open(path, CStdioFile::Mode::write);
    ADD_FAILURE() << "opened twice";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::sharingViolation);
    EXPECT_EQ(Utf8FromUtf16(error.GetErrorMessage()), Utf8FromUtf16(path) + " is in use by another program.");
  }
  EXPECT_EQ(ReadBytes(path), ":00000001FF\r\n");
}

TEST(TextFileBuffer, AProcessMaySetTheSizeOfAFileGivenNone) {
  EXPECT_EQ(CStdioFile::DefaultBufferSize(), CStdioFile::kDefaultBufferSize);
  TempDir dir;
  const CString path = dir.File("out.hex");
  const auto roomFor = [&](size_t bytes) {
    CStdioFile file;
    file.Open(path, CStdioFile::Mode::write);
    const bool room = file.Reserve(bytes) != nullptr;
    file.Close();
    return room;
  };
  EXPECT_TRUE(roomFor(CStdioFile::kDefaultBufferSize));
  CStdioFile::SetDefaultBufferSize(64);
  EXPECT_TRUE(roomFor(64));
  EXPECT_FALSE(roomFor(65));
  EXPECT_EQ(BufferSizes{}.read, 64u);
  EXPECT_EQ(BufferSizes{}.write, 64u);
  EXPECT_TRUE(roomFor(2)) << "a size that is given still holds";
  CStdioFile::SetDefaultBufferSize(CStdioFile::kDefaultBufferSize);
  EXPECT_TRUE(roomFor(CStdioFile::kDefaultBufferSize));
  EXPECT_EQ(BufferSizes{}.read, CStdioFile::kDefaultBufferSize);
}

}  // namespace
