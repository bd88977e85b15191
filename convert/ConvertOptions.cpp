#include "convert/ConvertOptions.h"

#include "convert/OptionMethods.h"

RecordError ConvertTextWithOptions(Method method, const ConvertOptions& options,
                                   CStdioFile& sourceFile, CStdioFile& desFile) {
  return method == Method::one ? ConvertLinesWithOptions1(options, sourceFile, desFile)
                               : ConvertLinesWithOptions2(options, sourceFile, desFile);
}

RecordError ConvertFileWithOptions(Method method, const ConvertOptions& options,
                                   const CString& path, const BufferSizes& bufferSizes) {
  return WithFilesOf(method, path, bufferSizes, [&](CStdioFile& sourceFile, CStdioFile& desFile) {
    return ConvertTextWithOptions(method, options, sourceFile, desFile);
  });
}
