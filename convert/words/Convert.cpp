/*
 * Picks the writer for the method and runs the record pipeline from the input file into it.
 * ConvertFile opens the files and leaves the work to ConvertText, which also serves callers whose
 * files are open already.
 */
#include "convert/words/Convert.h"

#include "convert/OutputPath.h"
#include "convert/words/WordLineWriter.h"
#include "convert/words/WordRecordWriter.h"

ConvertOutcome ConvertText(Method method, const ConvertOptions& options, CStdioFile& sourceFile,
                           CStdioFile& desFile, ProblemSink& sink) {
  // New checksums take the sum of each record's bytes, which decoding gives.
  const PipelineFlags flags{.extended = options.extended,
                            .strict = options.strict,
                            .decoded = method == Method::wordRecords && options.fixChecksums};
  // Generic because the two writers are separate types. The plain warnings come after the pipeline
  // has returned, even when a problem stopped it, and cover the records noted until then.
  const auto run = [&](auto& writer) {
    const ConvertOutcome outcome = RunPipeline(sourceFile, writer, flags, sink);
    if (options.warnWhereNotMemory) writer.ReportPlainWarnings(sink);
    return outcome;
  };
  if (method == Method::wordImage) {
    WordLineWriter writer(desFile);
    return run(writer);
  }
  WordRecordWriter writer(desFile, options.fixChecksums);
  return run(writer);
}

CString OutputPathFor(Method method, const CString& inputPath) {
  return OutputPath(inputPath, method == Method::wordImage ? kMethod1Suffix : kMethod2Suffix);
}

ConvertOutcome ConvertFile(Method method, const ConvertOptions& options, const CString& path, ProblemSink& sink,
                           const BufferSizes& bufferSizes) {
  CStdioFile sourceFile(bufferSizes.read);
  CStdioFile desFile(bufferSizes.write);
  sourceFile.Open(path, CStdioFile::Mode::read);
  desFile.OpenToWrite(OutputPathFor(method, path), sourceFile);
  // A problem in the records comes back as a value, not an exception, so both files are still
  // closed below before it is returned.
  const ConvertOutcome outcome = ConvertText(method, options, sourceFile, desFile, sink);
  desFile.Close();
  sourceFile.Close();
  return outcome;
}
