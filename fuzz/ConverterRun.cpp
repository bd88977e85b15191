#include "fuzz/ConverterRun.h"

#include <map>
#include <memory>
#include <utility>

#include "convert/Problem.h"
#include "tests/support/TestFiles.h"

ModelResult RunConverter(Method method, const ConvertOptions& options, const CString& inputPath,
                         const BufferSizes& bufferSizes) {
  ProblemRecorder recorder(Utf16FromUtf8(kModelFileName));
  const ConvertOutcome outcome = ConvertFile(method, options, inputPath, recorder, bufferSizes);
  return {ReadBytes(OutputPathFor(method, inputPath)), recorder.lines, !outcome.Converted()};
}

namespace {

// A text file with a buffer of size bytes, one for reading and one for
// writing, kept from one run to the next: a fresh buffer costs more than
// converting a small input.
CStdioFile& KeptFile(size_t size, CStdioFile::Mode mode) {
  static std::map<std::pair<size_t, CStdioFile::Mode>, std::unique_ptr<CStdioFile>> files;
  std::unique_ptr<CStdioFile>& file = files[{size, mode}];
  if (!file) file = std::make_unique<CStdioFile>(size);
  return *file;
}

}  // namespace

ModelResult RunConverterInMemory(Method method, const ConvertOptions& options, std::string_view input,
                                 const BufferSizes& bufferSizes) {
  const CString name = Utf16FromUtf8(kModelFileName);
  ProblemRecorder recorder(name);
  ModelResult result;
  CStdioFile& sourceFile = KeptFile(bufferSizes.read, CStdioFile::Mode::read);
  CStdioFile& desFile = KeptFile(bufferSizes.write, CStdioFile::Mode::write);
  sourceFile.Attach(OsFile::ReadingMemory(input, name), CStdioFile::Mode::read);
  desFile.Attach(OsFile::WritingMemory(result.output, u"out"), CStdioFile::Mode::write);
  const ConvertOutcome outcome = ConvertText(method, options, sourceFile, desFile, recorder);
  desFile.Close();
  sourceFile.Close();
  result.problems = std::move(recorder.lines);
  result.stopped = !outcome.Converted();
  return result;
}

std::vector<ConvertOptions> OptionCombinations(Method method) {
  std::vector<ConvertOptions> combinations;
  for (const bool fixChecksums : {false, true}) {
    if (fixChecksums && method != Method::wordRecords) break;
    for (const bool strict : {false, true}) {
      for (const bool extended : {false, true}) {
        combinations.push_back(
            {.extended = extended, .strict = strict, .fixChecksums = fixChecksums, .warnWhereNotMemory = true});
      }
    }
  }
  return combinations;
}

ModelRequest ModelRequestFor(Method method, const ConvertOptions& options) {
  return {.method = method == Method::wordImage ? 1 : 2,
          .extended = options.extended,
          .strict = options.strict,
          .fixChecksums = options.fixChecksums,
          .warnWhereNotMemory = options.warnWhereNotMemory};
}

std::string DescribeRequest(Method method, const ConvertOptions& options) {
  std::string text = method == Method::wordImage ? "--method 1" : "--method 2";
  if (options.extended) text += " --extended";
  if (options.strict) text += " --strict";
  if (options.fixChecksums) text += " --fix-checksums";
  return text;
}
