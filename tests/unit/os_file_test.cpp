// The operating-system layer's files in memory, and the words of its errors.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "framework/OsFile.h"
#include "framework/StdioFile.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(MemoryFiles, ReadAndWriteAsFilesDo) {
  const std::string input = ":0400100001020304E2\r\nsecond\r\n";
  std::string output;
  for (const size_t bufferSize : {size_t{2}, size_t{7}, CStdioFile::kDefaultBufferSize}) {
    CStdioFile source(bufferSize);
    CStdioFile sink(bufferSize);
    output.clear();
    source.Attach(OsFile::ReadingMemory(input, u"in"), CStdioFile::Mode::read);
    sink.Attach(OsFile::WritingMemory(output, u"out"), CStdioFile::Mode::write);
    while (source.ReadLine()) {
      for (std::string_view piece; !(piece = source.LineText()).empty(); source.Consume(piece.size())) {
        sink.WriteString(piece);
      }
      sink.WriteLineEnd();
    }
    sink.Close();
    source.Close();
    EXPECT_EQ(output, input) << bufferSize;
  }
}

// A memory folder in use for the life of the object.
struct UsingMemoryFolder {
  explicit UsingMemoryFolder(OsFile::MemoryFolder& folder) { OsFile::UseMemoryFolder(&folder); }
  ~UsingMemoryFolder() { OsFile::UseMemoryFolder(nullptr); }
};

TEST(MemoryFolder, ReplacementsTakeTheirPlaceOnlyWhenClosed) {
  OsFile::MemoryFolder folder{.files = {{u"in.hex", "old"}}, .maxFileBytes = 4};
  const UsingMemoryFolder using_(folder);
  {
    OsFile input = OsFile::OpenToRead(u"in.hex");
    char bytes[8] = {};
    EXPECT_EQ(input.Read(bytes, sizeof bytes), 3u);
    EXPECT_TRUE(input.IsFileAt(u"in.hex"));
    EXPECT_FALSE(input.IsFileAt(u"out"));
  }
  {
    OsFile given_up = OsFile::CreateReplacement(u"in.hex");
    given_up.Write("lost", 4);
  }
  using Files = decltype(folder.files);
  EXPECT_EQ(folder.files, (Files{{u"in.hex", "old"}}));  // released without Close: nothing changed
  OsFile output = OsFile::CreateReplacement(u"in.hex");
  output.Write("new", 3);
  EXPECT_EQ(folder.files.at(u"in.hex"), "old");
  output.Close();
  EXPECT_EQ(folder.files, (Files{{u"in.hex", "new"}}));
  OsFile tooLong = OsFile::CreateReplacement(u"out");
  tooLong.Write("1234", 4);
  try {
    tooLong.Write("5", 1);
    ADD_FAILURE() << "a write past the limit went in";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::diskFull);
  }
  try {
    OsFile::OpenToRead(u"missing.hex");
    ADD_FAILURE() << "a name the folder lacks was opened";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::fileNotFound);
  }
}

TEST(MemoryFolder, StandardOutputIsHeldToTheLimitOfAFile) {
  OsFile::MemoryFolder folder{.files = {}, .maxFileBytes = 4};
  const UsingMemoryFolder using_(folder);
  OsFile out = OsFile::StandardOutput(u"standard output");
  out.Write("1234", 4);
  EXPECT_EQ(folder.standardOutput, "1234");
  EXPECT_FALSE(out.IsFileAt(u"standard output"));
  try {
    out.Write("5", 1);
    ADD_FAILURE() << "a write past the limit went in";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::diskFull);
    EXPECT_EQ(error.GetFileName(), u"standard output");
  }
  EXPECT_EQ(folder.standardOutput, "1234");
  EXPECT_TRUE(folder.files.empty());
}

// A name longer than a file system takes is refused by the memory folder
// as by the real one, counted in bytes of UTF-8; a shorter one is written.
TEST(MemoryFolder, NamesPastTheLongestFailAsOnTheFileSystem) {
  const std::string three = "\xE6\x95\xB0";
  const std::string four = "\xF0\x9F\x98\x80";
  std::string threes;
  for (int i = 0; i < 85; ++i) threes += three;  // 255 bytes
  std::string fours;
  for (int i = 0; i < 63; ++i) fours += four;  // 252 bytes
  const struct {
    std::string name;
    bool fits;
  } cases[] = {
      {std::string(255, 'a'), true}, {std::string(256, 'a'), false}, {threes, true}, {threes + "a", false},
      {fours + "abc", true},         {fours + four, false},          {std::string(4000, 'c'), false},
      // Bytes that are not UTF-8 go to the system one for one.
      {std::string(255, '\xFF'), true}, {std::string(256, '\xFF'), false},
  };
  const auto outcome = [](const CString& path) {
    try {
      OsFile output = OsFile::CreateReplacement(path);
      output.Write("new", 3);
      output.Close();
      OsFile input = OsFile::OpenToRead(path);
      char bytes[4] = {};
      return std::string(bytes, input.Read(bytes, sizeof bytes));
    } catch (const CFileException& error) {
      return error.GetCause() == CFileException::Cause::pathTooLong ? std::string("too long") : "other error";
    }
  };
  for (const auto& c : cases) {
    const TempDir real;
    const std::string onDisk = outcome(real.File(c.name));
    OsFile::MemoryFolder folder;
    std::string inMemory;
    {
      const UsingMemoryFolder using_(folder);
      inMemory = outcome(Utf16FromUtf8(c.name));
    }
    EXPECT_EQ(inMemory, c.fits ? "new" : "too long") << c.name.size() << " bytes";
    EXPECT_EQ(inMemory, onDisk) << c.name.size() << " bytes";
    EXPECT_EQ(folder.files.size(), c.fits ? 1u : 0u) << c.name.size() << " bytes";
  }
  OsFile::MemoryFolder folder{.files = {{u"in.hex", "old"}}};
  const UsingMemoryFolder using_(folder);
  try {
    OsFile::OpenToRead(Utf16FromUtf8(std::string(256, 'a')));
    ADD_FAILURE() << "a name past the longest was looked for";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::pathTooLong);
  }
  EXPECT_EQ(outcome(Utf16FromUtf8("folder/" + std::string(255, 'a'))), "new") << "each name of a path counts alone";
}

// Names at the longest a file system takes, of one-, three- and four-byte
// characters (a four-byte one is a surrogate pair in UTF-16), and names far
// past it: a replacement's temporary name is cut to fit, never inside a
// character, and the replacement takes the place of its path.
TEST(Replacements, NamesAtTheLongestTakeTheirPlace) {
  std::string four = "\xF0\x9F\x98\x80";
  std::string longest[] = {std::string(255, 'a'), "", "", "b"};
  for (int i = 0; i < 85; ++i) longest[1] += "\xE6\x95\xB0";  // 255 bytes
  for (int i = 0; i < 63; ++i) longest[2] += four, longest[3] += four;  // 252 and 253 bytes
  for (const std::string& name : longest) {
    const TempDir folder;
    const CString path = folder.File(name);
    OsFile output = OsFile::CreateReplacement(path);
    output.Write("new", 3);
    output.Close();
    EXPECT_EQ(ReadBytes(path), "new") << name.size();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << name.size();
  }
  const TempDir folder;
  try {
    OsFile output = OsFile::CreateReplacement(folder.File(std::string(4000, 'c')));
    output.Close();
    ADD_FAILURE() << "a name past the system's limit was created";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::pathTooLong);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));  // no temporary left
}

// A replacement written a write at a time, in sizes around the steps in
// which disk space is set aside for it: it holds the bytes written, no more,
// and no space stays taken past its end.
TEST(Replacements, HoldTheirBytesAndNoSpaceBeyond) {
  constexpr size_t kMiB = size_t{1} << 20;
  for (const size_t size : {size_t{0}, size_t{5}, 16 * kMiB, 16 * kMiB + 1, 40 * kMiB + 3}) {
    const TempDir folder;
    const CString path = folder.File("out.hex");
    std::string expected;
    {
      OsFile output = OsFile::CreateReplacement(path);
      std::string chunk;
      for (size_t done = 0; done < size; done += chunk.size()) {
        chunk.assign(std::min(size - done, kMiB + 7), static_cast<char>('a' + done % 26));
        output.Write(chunk.data(), chunk.size());
        expected += chunk;
      }
      output.Close();
    }
    EXPECT_EQ(ReadBytes(path), expected) << size;
    struct stat info {};
    ASSERT_EQ(::stat((folder.Path() / "out.hex").c_str(), &info), 0);
    EXPECT_EQ(static_cast<size_t>(info.st_size), size);
    // Blocks of 512 bytes: the file's own pages, and a little for the
    // file system's records of them.
    EXPECT_LE(static_cast<std::uint64_t>(info.st_blocks) * 512, size + 256 * 1024) << size;
  }
}

TEST(FileErrors, AFailedWriteSaysTheSystemsReason) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  OsFile pipeEnd = OsFile::StandardOutput(u"standard output");
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  try {
    pipeEnd.Write("x", 1);
    ADD_FAILURE() << "wrote to a pipe without a reader";
  } catch (const CFileException& error) {
    EXPECT_EQ(error.GetCause(), CFileException::Cause::writeFailed);
    EXPECT_EQ(error.GetErrorMessage(), u"standard output: Broken pipe");
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(ends[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
}

TEST(FileErrors, TheNameShownMayBeAnother) {
  const CFileException error(CFileException::Cause::fileNotFound, u"a\nb");
  EXPECT_EQ(error.GetErrorMessage(), u"a\nb was not found.");
  EXPECT_EQ(error.GetErrorMessage(u"a\\x0Ab"), u"a\\x0Ab was not found.");
  // A name holding %1 or %2 is taken as it is.
  EXPECT_EQ(CFileException(CFileException::Cause::writeFailed, u"%2%1", 0, u"why").GetErrorMessage(), u"%2%1: why");
}

}  // namespace
