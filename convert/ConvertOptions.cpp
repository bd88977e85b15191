#include "convert/ConvertOptions.h"

#include "convert/OptionMethods.h"

RecordError ConvertTextWithOptions(Method method, const ConvertOptions& options,
                                   CStdioFile& sourceFile, CStdioFile& desFile) {
  return method == Method::one ? ConvertLinesWithOptions1(options, sourceFile, desFile)
                               : ConvertLinesWithOptions2(options, sourceFile, desFile);
}

RecordError ConvertFileWithOptions(Method method, const ConvertOptions& options,
                                   const CString& path, const BufferSizes& bufferSizes) {
  CStdioFile sourceFile(bufferSizes.read);
  CStdioFile desFile(bufferSizes.write);
  sourceFile.Open(path, CStdioFile::Mode::read);
  desFile.Open(OutputPathFor(method, path), CStdioFile::Mode::write);
  const RecordError result = ConvertTextWithOptions(method, options, sourceFile, desFile);
  desFile.Close();
  sourceFile.Close();
  return result;
}
