// Fuzz target: the command line. The input is a list of arguments, each
// ended by a 0x00 byte; they run through wexal-convert's own entry
// (RunCommandLine) in a folder that holds a few input files, afresh for
// every run: a memory folder (OsFile::UseMemoryFolder), or for one run in
// kRealFileEvery a real one of its own. Every run must end in exit status 0,
// 1, 2 or 64, and every line on standard error must be "wexal-convert: ..."
// (a usage or file error), "FILE:LINE..." for a FILE among the arguments or
// standard input (a problem in a file; "FILE: ..." for one of the whole
// file, or its CRC), or a line of the usage. A "/" in an argument becomes
// "_", so that no run reaches outside its folder; files, standard output
// too, grow to 64 KiB at most (a longer one fails as a full disk does). Every
// file is given a small buffer (kBufferSize).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Batch.h"
#include "cli/Console.h"
#include "cli/Options.h"
#include "framework/OsFile.h"
#include "framework/StdioFile.h"
#include "fuzz/Escaped.h"
#include "fuzz/KeptBlocks.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr size_t kMaxArguments = 16;
// A fill range wider than this is passed over: its fill bytes are made one
// by one in memory (tens of MiB for a range the fuzzer writes in a few
// digits), which holds it to a run a second; the image tests and the
// benchmarks take large fills, as fuzz_image passes over large images.
constexpr std::uint64_t kMostFilledBytes = std::uint64_t{1} << 20;
constexpr rlim_t kMaxFileBytes = 64 * 1024;
constexpr size_t kRealFileEvery = 32;
// The buffer of every file the command line opens: its files here are small,
// and a buffer of the default size (1 MiB), which AddressSanitizer maps,
// poisons and unmaps for each file, took most of a run's time. Any size
// reads and writes the same bytes (the text-file tests show it).
constexpr size_t kBufferSize = 4096;

// The files each run finds in its folder, and standard input.
const struct {
  const char* name;
  const char* bytes;
} kFixtures[] = {
    {"a.hex", ":020000040001F9\r\n:0400100001020304E2\r\n:03000100010203F8\r\n:020000021000EC\r\n"
              ":10FFF800000102030405060708090A0B0C0D0E0F75\r\n:00000001FF\r\n"},
    {"b.hex", ":0200000001020C\r\nnot a record\r\n"},
    {"e.hex", ""},
};
constexpr std::string_view kStandardInput = ":0400100001020304E2\r\n:00000001FF\r\n";

[[noreturn]] void Fail(const std::string& what, const std::vector<std::string>& arguments, const CString& err) {
  std::string shown;
  for (const std::string& argument : arguments) shown += " \"" + Escaped(argument) + "\"";
  std::fprintf(stderr, "\nfuzz: %s\n  arguments:%s\n  standard error: \"%s\"\n", what.c_str(), shown.c_str(),
               Escaped(Utf8FromUtf16(err), 2000).c_str());
  std::abort();
}

// The run's folder with only the fixtures in it.
void ResetFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  for (const auto& fixture : kFixtures) WriteBytes(Utf16FromUtf8((folder / fixture.name).string()), fixture.bytes);
}

OsFile::MemoryFolder MemoryFixtures() {
  OsFile::MemoryFolder folder{.maxFileBytes = kMaxFileBytes};
  for (const auto& fixture : kFixtures) folder.files[Utf16FromUtf8(fixture.name)] = fixture.bytes;
  return folder;
}

// Runs the command line in a memory folder of the fixtures, or in the real
// folder, its files and its standard output limited to kMaxFileBytes either
// way.
int RunIn(bool realFolder, const std::filesystem::path& folder, const std::vector<CString>& arguments) {
  ::lseek(STDIN_FILENO, 0, SEEK_SET);
  // Empty: the usage and the version are written to it even with a memory folder.
  if (::ftruncate(STDOUT_FILENO, 0) != 0 || ::lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) std::abort();
  if (!realFolder) {
    OsFile::MemoryFolder memory = MemoryFixtures();
    OsFile::UseMemoryFolder(&memory);
    const int status = RunCommandLine(arguments);
    OsFile::UseMemoryFolder(nullptr);
    return status;
  }
  ResetFolder(folder);
  // Only for the run: the fuzzer's own log and corpus may grow.
  rlimit unlimited{};
  ::getrlimit(RLIMIT_FSIZE, &unlimited);
  const rlimit limit{kMaxFileBytes, unlimited.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const int status = RunCommandLine(arguments);
  ::setrlimit(RLIMIT_FSIZE, &unlimited);
  return status;
}

// Once: the folder (the working directory from then on), standard input a
// file of records, standard output a file of its own beside it (emptied for
// each run, and so held in the real folder to the limit of a file); a file
// that grows past its limit fails to grow, and does not end the process.
const std::filesystem::path& Setup() {
  static const TempDir folder;  // under $TMPDIR: fuzz/run.sh makes that a tmpfs
  static bool done = false;
  if (!done) {
    done = true;
    CStdioFile::SetDefaultBufferSize(kBufferSize);
    std::filesystem::current_path(folder.Path());
    const std::string beside = (folder.Path().parent_path() / "argv-").string() + std::to_string(::getpid());
    const std::string input = beside + "-stdin";
    const std::string output = beside + "-stdout";
    WriteBytes(Utf16FromUtf8(input), kStandardInput);
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) std::abort();
    ::close(in);
    ::close(out);
    ::unlink(input.c_str());
    ::unlink(output.c_str());
    ::signal(SIGXFSZ, SIG_IGN);
  }
  return folder.Path();
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "NAME:LINE...", "NAME:+0xOFFSET..." (a binary input) or "NAME: ..." (a
// problem of a whole file or image, or its CRC) at the start of line, for
// NAME one of names.
bool IsProblemLine(std::u16string_view line, const std::vector<CString>& names) {
  for (const CString& name : names) {
    if (line.size() <= name.size() + 1 || !StartsWith(line, name) || line[name.size()] != u':') continue;
    const char16_t after = line[name.size() + 1];
    if ((after >= u'0' && after <= u'9') || after == u'+' || after == u' ') return true;
  }
  return false;
}

// Whether the arguments ask for an image whose fill range is wider than
// kMostFilledBytes.
bool FillsTooMuch(const std::vector<CString>& arguments) {
  const Request request = ParseArguments(arguments);
  const auto* image = std::get_if<ImageRequest>(&request);
  if (image == nullptr) return false;
  const std::optional<AddressRange>& fill = image->options.steps.transforms.fillRange;
  return fill && fill->end - fill->start > kMostFilledBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::filesystem::path& folder = Setup();
  std::vector<std::string> arguments;
  std::string current;
  for (size_t i = 0; i < size && arguments.size() < kMaxArguments; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0') {
      arguments.push_back(std::move(current));
      current.clear();
    } else {
      current += c == '/' ? '_' : c;
    }
  }
  if (!current.empty() && arguments.size() < kMaxArguments) arguments.push_back(current);

  std::vector<CString> wide;
  for (const std::string& argument : arguments) wide.push_back(Utf16FromUtf8(argument));
  if (FillsTooMuch(wide)) return 0;
  CString err;
  CaptureStandardError(&err);
  static std::uint64_t runs = 0;
  const int status = RunIn(runs++ % kRealFileEvery == 0, folder, wide);
  CaptureStandardError(nullptr);

  if (status != 0 && status != 1 && status != 2 && status != 64) {
    Fail("exit status " + std::to_string(status), arguments, err);
  }
  if (!err.empty() && err.back() != u'\n') Fail("standard error does not end in a line end", arguments, err);
  // The names a line may begin with: the arguments, and an output named in
  // the argument of its option (-oOUT, --output=OUT). Made for the first
  // line of none of the other forms: most lines need none.
  std::vector<CString> names;
  const auto problemNames = [&]() -> const std::vector<CString>& {
    if (!names.empty()) return names;
    names = {u"standard input", u"standard output"};
    for (const CString& argument : wide) {
      names.push_back(Printable(argument));
      for (const std::u16string_view option : {std::u16string_view(u"-o"), std::u16string_view(u"--output=")}) {
        if (StartsWith(argument, option)) names.push_back(Printable(argument.substr(option.size())));
      }
    }
    return names;
  };
  std::u16string_view rest = err;
  while (!rest.empty()) {
    const size_t end = rest.find(u'\n');
    const std::u16string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const bool usage = StartsWith(line, u"Usage: wexal-convert ") || StartsWith(line, u"       wexal-convert ") ||
                       line == u"Try 'wexal-convert --help' for more information.";
    if (!usage && !StartsWith(line, u"wexal-convert: ") && !IsProblemLine(line, problemNames())) {
      Fail("a line on standard error of no known form: \"" + Escaped(Utf8FromUtf16(line)) + "\"", arguments,
           err);
    }
  }
  return 0;
}
