#include "convert/Convert.h"

#include "convert/Methods.h"
#include "convert/OutputPath.h"
#include "convert/RecordLine.h"
#include "framework/Message.h"

ConvertResult ConvertText(Method method, CStdioFile& sourceFile, CStdioFile& desFile) {
  return method == Method::one ? ConvertLinesMethod1(sourceFile, desFile)
                               : ConvertLinesMethod2(sourceFile, desFile);
}

CString OutputPathFor(Method method, const CString& inputPath) {
  return OutputPath(inputPath, method == Method::one ? kMethod1Suffix : kMethod2Suffix);
}

ConvertResult ConvertFile(Method method, const CString& path,
                          const FormatErrorHandler& onFormatError,
                          const BufferSizes& bufferSizes) {
  return WithFilesOf(method, path, bufferSizes, [&](CStdioFile& sourceFile, CStdioFile& desFile) {
    const ConvertResult result = ConvertText(method, sourceFile, desFile);
    if (!result.FormatOk() && onFormatError) onFormatError(result.failedLine);  // files still open
    return result;
  });
}

namespace {

void ShowFormatMessage(std::uint64_t) { AfxMessageBox(CString(kFormatMessage)); }

}  // namespace

void ConvertMethod1(const CString& path) { ConvertFile(Method::one, path, ShowFormatMessage); }

void ConvertMethod2(const CString& path) { ConvertFile(Method::two, path, ShowFormatMessage); }
