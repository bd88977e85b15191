#include "fuzz/ConverterRun.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "convert/Problem.h"

namespace {

// Keeps each problem reported as its command-line text.
class ProblemRecorder final : public ProblemSink {
 public:
  void Report(const Problem& problem) override {
    lines.push_back(Utf8FromUtf16(ProblemLine(fileName_, problem)));
  }
  std::vector<std::string> lines;

 private:
  const CString fileName_ = Utf16FromUtf8(kModelFileName);
};

// The bytes of the file at path; throws std::runtime_error when there is none.
std::string ReadWholeFile(const CString& path) {
  std::ifstream file(Utf8FromUtf16(path), std::ios::binary);
  if (!file) throw std::runtime_error("the output file was not created: " + Utf8FromUtf16(path));
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

ModelResult RunConverter(Method method, const ConvertOptions& options, const CString& inputPath,
                         const BufferSizes& bufferSizes) {
  ProblemRecorder recorder;
  const ConvertOutcome outcome = ConvertFile(method, options, inputPath, recorder, bufferSizes);
  return {ReadWholeFile(OutputPathFor(method, inputPath)), recorder.lines, !outcome.Converted()};
}

std::vector<ConvertOptions> OptionCombinations(Method method) {
  std::vector<ConvertOptions> combinations;
  for (const bool fixChecksums : {false, true}) {
    if (fixChecksums && method != Method::wordRecords) break;
    for (const bool strict : {false, true}) {
      for (const bool extended : {false, true}) {
        combinations.push_back({.extended = extended, .strict = strict, .fixChecksums = fixChecksums});
      }
    }
  }
  return combinations;
}

ModelRequest ModelRequestFor(Method method, const ConvertOptions& options) {
  return {.method = method == Method::wordImage ? 1 : 2,
          .extended = options.extended,
          .strict = options.strict,
          .fixChecksums = options.fixChecksums};
}

std::string DescribeRequest(Method method, const ConvertOptions& options) {
  std::string text = method == Method::wordImage ? "--method 1" : "--method 2";
  if (options.extended) text += " --extended";
  if (options.strict) text += " --strict";
  if (options.fixChecksums) text += " --fix-checksums";
  return text;
}
