#include "cli/Batch.h"

#include <span>
#include <utility>

#include "cli/Console.h"
#include "cli/ProblemLines.h"
#include "cli/TransformReport.h"
#include "convert/Endpoint.h"
#include "framework/FileException.h"
#include "framework/StdioFile.h"

namespace {

constexpr std::u16string_view kProgramPrefix = u"wexal-convert: ";
constexpr std::u16string_view kHelpPointer = u"Try 'wexal-convert --help' for more information.\n";

// Prints each problem as "FILE:LINE[:COLUMN]: what is wrong" on standard
// error, FILE the name of the problem's input, control characters in it
// written as \xHH.
class StandardErrorProblemSink final : public ProblemSink {
 public:
  explicit StandardErrorProblemSink(std::vector<InputName> inputs) : inputs_(std::move(inputs)) {
    for (InputName& input : inputs_) input.name = Printable(input.name);
  }
  void Report(const Problem& problem) override { WriteStandardError(CommandLineProblem(inputs_, problem) + u"\n"); }

 private:
  std::vector<InputName> inputs_;
};

StandardErrorProblemSink SinkFor(const CString& file) {
  return StandardErrorProblemSink({InputName{InputNameOf(file), false}});
}

// The first lines of the usage: the ways the command is called.
std::u16string_view UsageLines() {
  constexpr std::u16string_view kMore = u"       wexal-convert ";
  size_t end = kUsage.find(u'\n') + 1;
  while (kUsage.substr(end, kMore.size()) == kMore) end = kUsage.find(u'\n', end) + 1;
  return kUsage.substr(0, end);
}

bool ConvertStandardStreams(const ConvertRequest& request) {
  CStdioFile sourceFile;
  CStdioFile desFile;
  OpenInput(sourceFile, CString(kStandardStream));
  OpenOutput(desFile, CString(kStandardStream));
  StandardErrorProblemSink sink = SinkFor(CString(kStandardStream));
  const ConvertOutcome outcome = ConvertText(request.method, request.options, sourceFile, desFile, sink);
  desFile.Close();
  return outcome.Converted();
}

bool ConvertOneFile(const ConvertRequest& request, const CString& file) {
  if (file == kStandardStream) return ConvertStandardStreams(request);
  StandardErrorProblemSink sink = SinkFor(file);
  return ConvertFile(request.method, request.options, file, sink).Converted();
}

// The inputs into one image (or one a lane): at -o (standard output for -),
// or beside the one input (standard output for standard input). The image as
// a whole, in its problems and its CRC's line, is named by its one input, or
// by the output it is merged or joined into.
bool ConvertToImage(const ImageRequest& request, std::span<const ImageInput> inputs) {
  const CString& first = inputs.front().path;
  const CString output = request.output            ? *request.output
                         : first == kStandardStream ? CString(kStandardStream)
                                                    : ImageOutputPathFor(request.options.format, first);
  std::vector<InputName> names = InputNamesOf(inputs);
  const CString imageName = inputs.size() == 1        ? names.front().name
                            : output == kStandardStream ? CString(kStandardOutputName)
                                                        : output;
  names.push_back({imageName, false, true});
  StandardErrorProblemSink sink(std::move(names));
  const ImageOutcome outcome = ConvertInputsToImage(request.options, inputs, output, sink);
  if (outcome.crc) {
    WriteStandardError(CrcReportLine(Printable(imageName), *request.options.steps.transforms.crc, *outcome.crc) +
                       u"\n");
  }
  return outcome.Converted();
}

// Converts each of files with convertOne, which says whether it was
// converted. A file error ends the batch, its message on standard error.
template <class Item, class ConvertOne>
int ConvertEach(const std::vector<Item>& items, ConvertOne convertOne) {
  int status = kExitConverted;
  try {
    for (const Item& item : items) {
      if (!convertOne(item)) status = kExitFormatFailure;
    }
  } catch (const CFileException& error) {
    WriteStandardError(CString(kProgramPrefix) + error.GetErrorMessage(Printable(error.GetFileName())) + u"\n");
    return kExitFileError;
  }
  return status;
}

}  // namespace

int RunCommandLine(const std::vector<CString>& arguments) {
  if (arguments.empty()) {
    WriteStandardError(CString(UsageLines()) + CString(kHelpPointer));
    return kExitUsage;
  }
  const Request request = ParseArguments(arguments);
  if (const auto* usage = std::get_if<UsageError>(&request)) {
    WriteStandardError(CString(kProgramPrefix) + Printable(usage->message) + u"\n" + CString(kHelpPointer));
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
    if (images->merge) {
      const std::vector<ImageRequest> merged{*images};
      return ConvertEach(merged, [](const ImageRequest& all) { return ConvertToImage(all, all.inputs); });
    }
    return ConvertEach(images->inputs, [images](const ImageInput& input) {
      return ConvertToImage(*images, std::span<const ImageInput>(&input, 1));
    });
  }
  const auto& convert = std::get<ConvertRequest>(request);
  return ConvertEach(convert.files, [&convert](const CString& file) { return ConvertOneFile(convert, file); });
}
