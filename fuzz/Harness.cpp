#include "fuzz/Harness.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/FileException.h"
#include "fuzz/Escaped.h"
#include "fuzz/ConverterRun.h"
#include "fuzz/Model.h"
#include "tests/support/TestFiles.h"

namespace {

// Tiny, odd and default sizes, so that every line end, CR LF pair, 0x00 and
// 0x1A lands on a buffer boundary somewhere. The first is the one compared
// with the model: it reads any input the fuzzer makes (4096 bytes at most)
// in one piece, as the default buffers do. An input is run with one of the
// others too now and then, compared with the first.
constexpr BufferSizes kBufferSizes[] = {
    {size_t{1} << 13, size_t{1} << 13},
    {2, 3}, {3, 2}, {2, 2}, {7, 61}, {61, 7}, {4093, 4093}, {4093, 3},
};

// One input in this many goes through real files too (a tmpfs).
constexpr size_t kRealFileEvery = 64;

// One input in this many is converted again with small buffers: a byte or a
// few a read or write make that run several times as long as the first.
constexpr size_t kSmallEvery = 4;

[[noreturn]] void Fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "\nfuzz: %s\n  input (%zu bytes): \"%s\"\n", what.c_str(), input.size(),
               Escaped(input).c_str());
  std::abort();
}


std::string Describe(const BufferSizes& sizes) {
  return "read buffer " + std::to_string(sizes.read) + ", write buffer " + std::to_string(sizes.write);
}

// Both outputs from 40 bytes before their first difference.
std::string OutputDifference(std::string_view expectedName, const std::string& expected,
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

std::string ProblemList(std::string_view name, const ModelResult& result) {
  std::string text = "\n  " + std::string(name) + (result.stopped ? " (stopped):" : " (not stopped):");
  for (const std::string& problem : result.problems) text += "\n    " + problem;
  if (result.problems.empty()) text += " no problem";
  return text;
}

// Empty when expected and actual agree; else what differs.
std::string Difference(std::string_view expectedName, const ModelResult& expected, std::string_view actualName,
                       const ModelResult& actual) {
  std::string text;
  if (actual.output != expected.output) {
    text += OutputDifference(expectedName, expected.output, actualName, actual.output);
  }
  if (actual.problems != expected.problems || actual.stopped != expected.stopped) {
    text += (text.empty() ? "" : "\n  ") + std::string("the problems differ:") +
            ProblemList(expectedName, expected) + ProblemList(actualName, actual);
  }
  return text;
}

// Runs run (a conversion), turning a file error into a finding.
template <class Run>
ModelResult Checked(Method method, const ConvertOptions& options, std::string_view input, Run run) {
  try {
    return run();
  } catch (const CFileException& error) {
    Fail(DescribeRequest(method, options) + ": unexpected file error: " + error.what(), input);
  } catch (const std::runtime_error& error) {
    Fail(DescribeRequest(method, options) + ": " + error.what(), input);
  }
}

// what (a callable) words the case; it runs only when the two disagree.
template <class What>
void Compare(const What& what, const ModelResult& expected, const ModelResult& actual, std::string_view input,
             std::string_view expectedName = "default", std::string_view actualName = "this") {
  if (const std::string difference = Difference(expectedName, expected, actualName, actual); !difference.empty()) {
    Fail(what() + ": " + difference, input);
  }
}

}  // namespace

void CheckConversion(Method method, const std::uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t byteSum = std::accumulate(input.begin(), input.end(), size_t{0},
                                         [](size_t sum, char c) { return sum + static_cast<unsigned char>(c); });

  // One combination of the options and one pair of small buffers, both
  // picked by the input's bytes, so that the fuzzer reaches each of them
  // (every mutation of a byte moves to another combination).
  static const std::vector<ConvertOptions> combinations = OptionCombinations(method);
  const ConvertOptions& options = combinations[byteSum % combinations.size()];
  const BufferSizes& small = kBufferSizes[1 + byteSum / combinations.size() % (std::size(kBufferSizes) - 1)];

  // Against the model, in memory.
  const ModelResult model = ModelConvert(ModelRequestFor(method, options), input);
  const ModelResult first =
      Checked(method, options, input, [&] { return RunConverterInMemory(method, options, input, kBufferSizes[0]); });
  Compare([&] { return "converter and model disagree (" + DescribeRequest(method, options) + ", " +
                       Describe(kBufferSizes[0]) + ")"; },
          model, first, input, "model", "converter");

  // One input in kSmallEvery again with the small buffers, against the
  // first run: they read and write a byte or a few at a time.
  if (byteSum / combinations.size() % kSmallEvery == 0) {
    const ModelResult run =
        Checked(method, options, input, [&] { return RunConverterInMemory(method, options, input, small); });
    Compare([&] { return "the result depends on the buffer sizes (" + DescribeRequest(method, options) + ", " +
                         Describe(small) + " against " + Describe(kBufferSizes[0]) + ")"; },
            first, run, input);
  }

  // One input in kRealFileEvery through real files, with the buffers of
  // the first run; one of those in kSmallEvery with the small pair as well.
  static std::uint64_t inputs = 0;
  if (inputs++ % kRealFileEvery != 0) return;
  static const TempDir folder;  // under $TMPDIR: fuzz/run.sh makes that a tmpfs
  static const CString inputPath = folder.File(std::string(kModelFileName));
  WriteBytes(inputPath, input);
  std::vector<BufferSizes> sizesOnDisk = {kBufferSizes[0]};
  if (inputs / kRealFileEvery % kSmallEvery == 0) sizesOnDisk.push_back(small);
  for (const BufferSizes& sizes : sizesOnDisk) {
    const ModelResult onDisk =
        Checked(method, options, input, [&] { return RunConverter(method, options, inputPath, sizes); });
    Compare([&] { return "real files and memory disagree (" + DescribeRequest(method, options) + ", " +
                         Describe(sizes) + ")"; },
            first, onDisk, input, "memory", "real files");
  }
}
