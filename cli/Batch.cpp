#include "cli/Batch.h"

#include <string>

#include "cli/Console.h"
#include "convert/RecordLine.h"
#include "framework/FileException.h"
#include "framework/OsFile.h"
#include "framework/StdioFile.h"

namespace {

constexpr std::u16string_view kStandardInputName = u"standard input";
constexpr std::u16string_view kStandardOutputName = u"standard output";

CString Decimal(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  return CString(digits.begin(), digits.end());
}

// "FILE:LINE: 请选择正确格式的文件"
void ReportFormatFailure(std::u16string_view file, std::uint64_t line) {
  CString text(file);
  text += u":";
  text += Decimal(line);
  text += u": ";
  text += kFormatMessage;
  text += u"\n";
  WriteStandardError(text);
}

// "FILE:LINE:COLUMN: what is wrong" for a strict error; the format failure
// as above otherwise.
void ReportRecordError(std::u16string_view file, const RecordError& error) {
  if (error.problem == RecordProblem::formatCheck) {
    ReportFormatFailure(file, error.line);
    return;
  }
  CString text(file);
  text += u":";
  text += Decimal(error.line);
  text += u":";
  text += Decimal(error.column);
  text += u": ";
  text += DescribeRecordProblem(error);
  text += u"\n";
  WriteStandardError(text);
}

// Converts the open files with the plain method or, when any option is set,
// with the options; reports a bad line as coming from file. True when no line
// was bad.
bool ConvertOpenFiles(const ConvertRequest& request, std::u16string_view file,
                      CStdioFile& sourceFile, CStdioFile& desFile) {
  if (!request.options.Any()) {
    const ConvertResult result = ConvertText(request.method, sourceFile, desFile);
    if (!result.FormatOk()) ReportFormatFailure(file, result.failedLine);
    return result.FormatOk();
  }
  const RecordError error = ConvertTextWithOptions(request.method, request.options, sourceFile, desFile);
  if (!error.Ok()) ReportRecordError(file, error);
  return error.Ok();
}

bool ConvertStandardStreams(const ConvertRequest& request) {
  CStdioFile sourceFile;
  CStdioFile desFile;
  sourceFile.Attach(OsFile::StandardInput(CString(kStandardInputName)), CStdioFile::Mode::read);
  desFile.Attach(OsFile::StandardOutput(CString(kStandardOutputName)), CStdioFile::Mode::write);
  const bool ok = ConvertOpenFiles(request, kStandardInputName, sourceFile, desFile);
  desFile.Close();
  return ok;
}

bool ConvertOneFile(const ConvertRequest& request, const CString& file) {
  if (!request.options.Any()) {
    const auto report = [&file](std::uint64_t line) { ReportFormatFailure(file, line); };
    return ConvertFile(request.method, file, report).FormatOk();
  }
  const RecordError error = ConvertFileWithOptions(request.method, request.options, file);
  if (!error.Ok()) ReportRecordError(file, error);
  return error.Ok();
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
