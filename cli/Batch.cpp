#include "cli/Batch.h"

#include "cli/Console.h"
#include "framework/FileException.h"
#include "framework/OsFile.h"
#include "framework/StdioFile.h"

namespace {

constexpr std::u16string_view kStandardInputName = u"standard input";
constexpr std::u16string_view kStandardOutputName = u"standard output";

// Prints each problem as "FILE:LINE[:COLUMN]: what is wrong" on standard error.
class StandardErrorProblemSink final : public ProblemSink {
 public:
  explicit StandardErrorProblemSink(std::u16string_view file) : file_(file) {}
  void Report(const Problem& problem) override { WriteStandardError(ProblemLine(file_, problem) + u"\n"); }

 private:
  std::u16string_view file_;
};

bool ConvertStandardStreams(const ConvertRequest& request) {
  CStdioFile sourceFile;
  CStdioFile desFile;
  sourceFile.Attach(OsFile::StandardInput(CString(kStandardInputName)), CStdioFile::Mode::read);
  desFile.Attach(OsFile::StandardOutput(CString(kStandardOutputName)), CStdioFile::Mode::write);
  StandardErrorProblemSink sink(kStandardInputName);
  const ConvertOutcome outcome = ConvertText(request.method, request.options, sourceFile, desFile, sink);
  desFile.Close();
  return outcome.Converted();
}

bool ConvertOneFile(const ConvertRequest& request, const CString& file) {
  StandardErrorProblemSink sink(file);
  return ConvertFile(request.method, request.options, file, sink).Converted();
}

int ConvertBatch(const ConvertRequest& request) {
  int status = kExitConverted;
  try {
    if (request.files.size() == 1 && request.files.front() == kStandardStream) {
      return ConvertStandardStreams(request) ? kExitConverted : kExitFormatFailure;
    }
    for (const CString& file : request.files) {
      if (!ConvertOneFile(request, file)) status = kExitFormatFailure;
    }
  } catch (const CFileException& error) {
    WriteStandardError(error.GetErrorMessage() + u"\n");
    return kExitFileError;
  }
  return status;
}

}  // namespace

int RunCommandLine(const std::vector<CString>& arguments) {
  const Request request = ParseArguments(arguments);
  if (const auto* usage = std::get_if<UsageError>(&request)) {
    WriteStandardError(u"wexal-convert: " + usage->message + u"\n" + CString(kUsage));
    return kExitUsage;
  }
  if (std::holds_alternative<HelpRequest>(request)) {
    WriteStandardOutput(kUsage);
    return kExitConverted;
  }
  if (std::holds_alternative<VersionRequest>(request)) {
    WriteStandardOutput(u"wexal-convert " + CString(kVersion) + u"\n");
    return kExitConverted;
  }
  return ConvertBatch(std::get<ConvertRequest>(request));
}
