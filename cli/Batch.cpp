#include "cli/Batch.h"

#include "cli/Console.h"
#include "cli/ImageSteps.h"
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
  if (file == kStandardStream) return ConvertStandardStreams(request);
  StandardErrorProblemSink sink(file);
  return ConvertFile(request.method, request.options, file, sink).Converted();
}

// One file (or standard input) into its image: beside it, at -o, or on
// standard output.
bool ConvertToImage(const ImageRequest& request, const CString& file) {
  const bool fromStandardInput = file == kStandardStream;
  const CString output = request.output       ? *request.output
                         : fromStandardInput ? CString(kStandardStream)
                                             : ImageOutputPathFor(request.options.format, file);
  StandardErrorProblemSink sink(fromStandardInput ? kStandardInputName : std::u16string_view(file));
  if (!fromStandardInput && output != kStandardStream) {
    return ConvertFileToImage(request.options, file, output, sink).Converted();
  }
  CStdioFile sourceFile;
  CStdioFile desFile;
  if (fromStandardInput) {
    sourceFile.Attach(OsFile::StandardInput(CString(kStandardInputName)), CStdioFile::Mode::read);
  } else {
    sourceFile.Open(file, CStdioFile::Mode::read);
  }
  if (output == kStandardStream) {
    desFile.Attach(OsFile::StandardOutput(CString(kStandardOutputName)), CStdioFile::Mode::write);
  } else {
    desFile.OpenReplacement(output, sourceFile);
  }
  const ConvertOutcome outcome = ConvertTextToImage(request.options, sourceFile, desFile, sink);
  sourceFile.Close();
  return outcome.Converted();
}

// Converts each of files with convertOne, which says whether it was
// converted. A file error ends the batch, its message on standard error.
template <class ConvertOne>
int ConvertEach(const std::vector<CString>& files, ConvertOne convertOne) {
  int status = kExitConverted;
  try {
    for (const CString& file : files) {
      if (!convertOne(file)) status = kExitFormatFailure;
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
  if (const auto* images = std::get_if<ImageRequest>(&request)) {
    if (images->steps.interleave != 0) {
      // The files are the lanes of one image.
      return ConvertEach({images->files.front()}, [images](const CString&) { return ConvertWithSteps(*images, images->files); });
    }
    if (HasImageSteps(*images)) {
      return ConvertEach(images->files, [images](const CString& file) { return ConvertWithSteps(*images, {file}); });
    }
    return ConvertEach(images->files, [images](const CString& file) { return ConvertToImage(*images, file); });
  }
  const auto& convert = std::get<ConvertRequest>(request);
  return ConvertEach(convert.files, [&convert](const CString& file) { return ConvertOneFile(convert, file); });
}
