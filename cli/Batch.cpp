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

ConvertResult ConvertStandardStreams(Method method) {
  CStdioFile sourceFile;
  CStdioFile desFile;
  sourceFile.Attach(OsFile::StandardInput(CString(kStandardInputName)), CStdioFile::Mode::read);
  desFile.Attach(OsFile::StandardOutput(CString(kStandardOutputName)), CStdioFile::Mode::write);
  const ConvertResult result = ConvertText(method, sourceFile, desFile);
  if (!result.FormatOk()) ReportFormatFailure(kStandardInputName, result.failedLine);
  desFile.Close();
  return result;
}

int ConvertBatch(const ConvertRequest& request) {
  int status = kExitConverted;
  try {
    if (request.files.size() == 1 && request.files.front() == kStandardStream) {
      return ConvertStandardStreams(request.method).FormatOk() ? kExitConverted : kExitFormatFailure;
    }
    for (const CString& file : request.files) {
      const auto report = [&file](std::uint64_t line) { ReportFormatFailure(file, line); };
      if (!ConvertFile(request.method, file, report).FormatOk()) status = kExitFormatFailure;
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
