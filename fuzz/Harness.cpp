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
// in one piece, as the default buffers do. Each input is run
// with one of the others too, compared with the first.
constexpr BufferSizes kBufferSizes[] = {
    {size_t{1} << 13, size_t{1} << 13},
    {2, 3}, {3, 2}, {2, 2}, {7, 61}, {61, 7}, {4093, 4093}, {4093, 3},
};

// One input in this many also goes through real files (a tmpfs), with the
// default buffers and one of the small ones.
constexpr size_t kRealFileEvery = 64;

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

void Compare(const std::string& what, const ModelResult& expected, const ModelResult& actual, std::string_view input,
             std::string_view expectedName = "default", std::string_view actualName = "this") {
  if (const std::string difference = Difference(expectedName, expected, actualName, actual); !difference.empty()) {
    Fail(what + ": " + difference, input);
  }
}

}  // namespace

void CheckConversion(Method method, const std::uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t byteSum = std::accumulate(input.begin(), input.end(), size_t{0},
                                         [](size_t sum, char c) { return sum + static_cast<unsigned char>(c); });

  // Every combination against the model, in memory.
  const std::vector<ConvertOptions> combinations = OptionCombinations(method);
  std::vector<ModelResult> firstRuns;
  for (const ConvertOptions& options : combinations) {
    const ModelResult model = ModelConvert(ModelRequestFor(method, options), input);
    firstRuns.push_back(Checked(method, options, input, [&] {
      return RunConverterInMemory(method, options, input, kBufferSizes[0]);
    }));
    Compare("converter and model disagree (" + DescribeRequest(method, options) + ", " + Describe(kBufferSizes[0]) +
                ")",
            model, firstRuns.back(), input, "model", "converter");
  }

  // One combination with one of the other buffer sizes, both picked by the
  // input's bytes so that the fuzzer reaches each of them.
  const size_t picked = byteSum % combinations.size();
  const ConvertOptions& options = combinations[picked];
  const BufferSizes& small = kBufferSizes[1 + byteSum / combinations.size() % (std::size(kBufferSizes) - 1)];
  const ModelResult run =
      Checked(method, options, input, [&] { return RunConverterInMemory(method, options, input, small); });
  Compare("the result depends on the buffer sizes (" + DescribeRequest(method, options) + ", " + Describe(small) +
              " against " + Describe(kBufferSizes[0]) + ")",
          firstRuns[picked], run, input);

  // Now and then the same through real files: the default buffers, then
  // the small pair.
  static std::uint64_t inputs = 0;
  if (inputs++ % kRealFileEvery != 0) return;
  static const TempDir folder;  // under $TMPDIR: fuzz/run.sh makes that a tmpfs
  static const CString inputPath = folder.File(std::string(kModelFileName));
  WriteBytes(inputPath, input);
  for (const BufferSizes& sizes : {BufferSizes{}, small}) {
    const ModelResult onDisk =
        Checked(method, options, input, [&] { return RunConverter(method, options, inputPath, sizes); });
    Compare("real files and memory disagree (" + DescribeRequest(method, options) + ", " + Describe(sizes) + ")",
            firstRuns[picked], onDisk, input, "memory", "real files");
  }
}
