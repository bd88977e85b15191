#include "convert/image/ConvertImage.h"

#include "convert/image/ByteImage.h"
#include "convert/image/ImageBuilder.h"
#include "convert/formats/ImageWriter.h"
#include "convert/OutputPath.h"

ConvertOutcome ConvertTextToImage(const ImageOptions& options, CStdioFile& sourceFile, CStdioFile& desFile,
                                  ProblemSink& sink) {
  ByteImage image;
  ImageBuilder builder(image, BoundsOf(options.layout, FactsOf(options.format).dense,
                                       AddressableBytes(options.format, options.layout, options.writer)));
  const ConvertOutcome outcome =
      RunPipeline(sourceFile, builder, PipelineFlags{.extended = true, .strict = true}, sink);
  if (outcome.Converted()) {
    WriteImage(options.format, options.writer, image, options.layout, desFile);
    desFile.Close();
  }
  return outcome;
}

CString ImageOutputPathFor(ImageFormat format, const CString& inputPath) {
  return WithExtension(inputPath, FactsOf(format).extension);
}

ConvertOutcome ConvertFileToImage(const ImageOptions& options, const CString& path, const CString& outputPath,
                                  ProblemSink& sink, const BufferSizes& bufferSizes) {
  CStdioFile sourceFile(bufferSizes.read);
  CStdioFile desFile(bufferSizes.write);
  sourceFile.Open(path, CStdioFile::Mode::read);
  desFile.OpenReplacement(outputPath, sourceFile);
  const ConvertOutcome outcome = ConvertTextToImage(options, sourceFile, desFile, sink);
  sourceFile.Close();
  return outcome;
}
