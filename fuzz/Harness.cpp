#include "Harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "Reference.h"
#include "framework/FileException.h"

namespace {

// Tiny, odd and default sizes, so that every line end, CR LF pair, 0x00 and
// 0x1A lands on a buffer boundary somewhere. The first is the one compared
// with the reference; the others are compared with it.
constexpr BufferSizes kBufferSizes[] = {
    {CStdioFile::kDefaultBufferSize, CStdioFile::kDefaultBufferSize},
    {2, 3}, {3, 2}, {2, 2}, {7, 61}, {61, 7}, {4093, 4093}, {4093, 3},
};

// A private folder for the input and output files, removed at exit. It lives
// under $TMPDIR (fuzz/run.sh points that at a tmpfs).
class WorkFolder {
 public:
  WorkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wexal-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    folder_ = pattern;
  }
  ~WorkFolder() {
    for (const char* name : {"/in.hex", "/in_converted.txt", "/in_converted2.txt"}) {
      ::unlink((folder_ + name).c_str());
    }
    ::rmdir(folder_.c_str());
  }
  const std::string& Path() const { return folder_; }

 private:
  std::string folder_;
};

std::string Escaped(std::string_view bytes, size_t limit = 400) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\\') {
      text += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  if (bytes.size() > limit) text += "...";
  return text;
}

[[noreturn]] void Fail(std::string_view what, std::string_view input) {
  std::fprintf(stderr, "\nfuzz: %.*s\n  input (%zu bytes): \"%s\"\n", static_cast<int>(what.size()),
               what.data(), input.size(), Escaped(input).c_str());
  std::abort();
}

struct Run {
  std::string output;
  std::uint64_t failedLine = 0;
  int reports = 0;                // calls of the format-error handler
  std::uint64_t reportedLine = 0;  // the line it was called with
};

std::string ReadWholeFile(const std::string& path, std::string_view input) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("the output file was not created: " + path, input);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) {
    std::perror("fuzz: writing the input file");
    std::abort();
  }
}

Run Convert(Method method, const std::string& folder, const BufferSizes& sizes, std::string_view input) {
  const std::string inputPath = folder + "/in.hex";
  const std::string outputPath = folder + (method == Method::wordImage ? "/in_converted.txt" : "/in_converted2.txt");
  Run run;
  struct Recorder final : ProblemSink {
    Run& run;
    explicit Recorder(Run& r) : run(r) {}
    void Report(const Problem& problem) override {
      ++run.reports;
      run.reportedLine = problem.line;
    }
  } recorder(run);
  try {
    const ConvertOutcome outcome = ConvertFile(method, {}, Utf16FromUtf8(inputPath), recorder, sizes);
    run.failedLine = outcome.Converted() ? 0 : outcome.stoppedBy->line;
  } catch (const CFileException& error) {
    Fail(std::string("unexpected file error: ") + error.what(), input);
  }
  run.output = ReadWholeFile(outputPath, input);
  return run;
}

std::string Describe(const BufferSizes& sizes) {
  return "read buffer " + std::to_string(sizes.read) + ", write buffer " + std::to_string(sizes.write);
}

std::string Difference(std::string_view expectedName, const std::string& expected,
                       std::string_view actualName, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const size_t from = at > 40 ? at - 40 : 0;
  std::ostringstream text;
  text << "outputs differ at byte " << at << " (" << expectedName << " " << expected.size() << " bytes, "
       << actualName << " " << actual.size() << " bytes)\n  " << expectedName << " from byte " << from
       << ": \"" << Escaped(std::string_view(expected).substr(from), 120) << "\"\n  " << actualName
       << " from byte " << from << ": \"" << Escaped(std::string_view(actual).substr(from), 120) << "\"";
  return text.str();
}

void CheckReports(const Run& run, const std::string& sizes, std::string_view input) {
  const bool reportedOnce = run.failedLine == 0 ? run.reports == 0
                                                : run.reports == 1 && run.reportedLine == run.failedLine;
  if (!reportedOnce) {
    Fail("format failure of line " + std::to_string(run.failedLine) + " reported " +
             std::to_string(run.reports) + " time(s), for line " + std::to_string(run.reportedLine) +
             " (" + sizes + ")",
         input);
  }
}

}  // namespace

void CheckConversion(Method method, const std::uint8_t* data, size_t size) {
  static const WorkFolder folder;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  WriteWholeFile(folder.Path() + "/in.hex", input);

  const ReferenceResult reference = ReferenceConvert(method == Method::wordImage ? 1 : 2, input);
  const Run first = Convert(method, folder.Path(), kBufferSizes[0], input);
  const std::string firstSizes = Describe(kBufferSizes[0]);
  CheckReports(first, firstSizes, input);
  if (first.output != reference.output) {
    Fail("converter and reference disagree (" + firstSizes + "): " +
             Difference("reference", reference.output, "converter", first.output),
         input);
  }
  if (first.failedLine != reference.failedLine) {
    Fail("format failure at line " + std::to_string(first.failedLine) + ", the reference says line " +
             std::to_string(reference.failedLine) + " (" + firstSizes + ")",
         input);
  }

  for (size_t i = 1; i < std::size(kBufferSizes); ++i) {
    const BufferSizes& sizes = kBufferSizes[i];
    const Run run = Convert(method, folder.Path(), sizes, input);
    const std::string described = Describe(sizes);
    CheckReports(run, described, input);
    if (run.output != first.output) {
      Fail("the output depends on the buffer sizes (" + described + " against " + firstSizes + "): " +
               Difference("default", first.output, "this", run.output),
           input);
    }
    if (run.failedLine != first.failedLine) {
      Fail("format failure at line " + std::to_string(run.failedLine) + " with " + described +
               ", at line " + std::to_string(first.failedLine) + " with " + firstSizes,
           input);
    }
  }
}
