// The one table of memory-image formats: every name in it is one that
// --format takes, and the usage text, the "unknown format" message, the man
// page and the bash completion list exactly its names, in its order.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "convert/formats/ImageFormat.h"
#include "convert/image/ConvertImage.h"
#include "tests/support/TestFiles.h"

namespace {

// Table order is kept, as the tests below compare sequences and not sets.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const ImageFormatFacts& facts : ImageFormats()) names.push_back(Utf8FromUtf16(facts.name));
  return names;
}

std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value; a file that
  // cannot be opened is recorded as a failure and gives an empty text.
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of text that are names of the table, in the order they come,
// each once.
std::vector<std::string> NamesIn(const std::string& text) {
  std::vector<std::string> found;
  // Takes the longest run of lower-case letters and inner hyphens, so "quartus-hex" is one word
  // and does not also count as "hex", and "binary" is not "bin". The iterators keep a pointer to
  // this object, so it must outlive the loop.
  const std::regex word("[a-z][a-z-]*[a-z]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    const std::string name = it->str();
    for (const std::string& known : TableNames()) {
      if (name == known && std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
    }
  }
  return found;
}

TEST(ImageFormatTable, EachNameFindsItsOwnFactsAndItsExtension) {
  size_t index = 0;
  for (const ImageFormatFacts& facts : ImageFormats()) {
    // A format's enumerator is its position in the table, so a row inserted or moved needs the
    // same change in the enumeration.
    EXPECT_EQ(static_cast<size_t>(facts.format), index++);
    EXPECT_EQ(ImageFormatNamed(facts.name), facts.format);
    // Compares addresses: the very row has to come back, not a copy of it.
    EXPECT_EQ(&FactsOf(facts.format), &facts);
    EXPECT_NE(facts.write, nullptr);
    EXPECT_EQ(ImageOutputPathFor(facts.format, u"fw.in"), u"fw" + std::u16string(facts.extension));
    EXPECT_EQ(MaxRecordBytes(facts.format) > 0, facts.byteRecords);
  }
  // Names match in lower case only, and an empty name is no format.
  EXPECT_EQ(ImageFormatNamed(u"VMEM"), std::nullopt);
  EXPECT_EQ(ImageFormatNamed(u""), std::nullopt);
}

TEST(ImageFormatTable, TheUsageAndTheUnknownFormatMessageListTheTable) {
  TempDir dir;
  const CliRun help = RunCli(dir, {"--help"});
  ASSERT_EQ(help.status, 0);
  // The paragraph of --format: its first line, and those after it up to the next option.
  const size_t start = help.out.find("\n  --format FORMAT ");
  ASSERT_NE(start, std::string::npos);
  // The search starts one past the option's own line break, or it would find --format itself and
  // leave an empty paragraph.
  const size_t end = help.out.find("\n  --", start + 1);
  EXPECT_EQ(NamesIn(help.out.substr(start, end - start)), TableNames());

  const CliRun unknown = RunCli(dir, {"--format", "hex", "a.hex"});
  EXPECT_EQ(unknown.status, 64);
  std::string list;
  for (size_t i = 0; i < TableNames().size(); ++i) {
    // Commas between the names and " or " before the last: three names would read "a, b or c".
    list += (i == 0 ? "" : i + 1 == TableNames().size() ? " or " : ", ") + TableNames()[i];
  }
  EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "wexal-convert: the format must be " + list + ", not hex");
}

TEST(ImageFormatTable, TheManPageDescribesEveryFormatAndItsFiles) {
  // The wide page keeps each paragraph on one line, where a name could otherwise be broken at its
  // hyphen and missed by NamesIn.
  const ShellRun page = Shell("LC_ALL=C.UTF-8 MANWIDTH=1000 man -l " + Quoted(WEXAL_TEST_MAN_PAGE) + " 2>/dev/null");
  ASSERT_EQ(page.status, 0);
  const size_t start = page.out.find("\n       --format format\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = page.out.find("\n       --width", start);
  EXPECT_EQ(NamesIn(page.out.substr(start, end - start)), TableNames());
  // Without a FILES heading find returns npos, on which substr throws, so the test fails there
  // too.
  const std::string files = page.out.substr(page.out.find("\nFILES\n"));
  for (const ImageFormatFacts& facts : ImageFormats()) {
    EXPECT_NE(files.find("name" + Utf8FromUtf16(facts.extension)), std::string::npos) << Utf8FromUtf16(facts.name);
  }
}

TEST(ImageFormatTable, TheCompletionOffersTheTablesNames) {
  const std::string script = TextOf(WEXAL_TEST_COMPLETION);
  std::smatch formats;
  // The match refers to positions inside script, which is why the text is kept in a variable while
  // formats is in use.
  ASSERT_TRUE(std::regex_search(script, formats, std::regex("\n +format\\) echo \"([^\"]*)\" ;;")));
  std::string expected;
  for (const std::string& name : TableNames()) expected += (expected.empty() ? "" : " ") + name;
  EXPECT_EQ(formats[1].str(), expected);
}

}  // namespace
