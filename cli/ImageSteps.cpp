#include "cli/ImageSteps.h"

#include <memory>

#include "cli/Console.h"
#include "cli/Number.h"
#include "cli/TransformReport.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageBuilder.h"
#include "convert/formats/ImageWriter.h"
#include "convert/OutputPath.h"
#include "convert/records/Pipeline.h"
#include "framework/OsFile.h"
#include "framework/StdioFile.h"

namespace {

constexpr std::u16string_view kStandardInputName = u"standard input";
constexpr std::u16string_view kStandardOutputName = u"standard output";

class StandardErrorSink final : public ProblemSink {
 public:
  explicit StandardErrorSink(std::u16string_view file) : file_(file) {}
  void Report(const Problem& problem) override { WriteStandardError(ProblemLine(file_, problem) + u"\n"); }

 private:
  std::u16string_view file_;
};

std::u16string_view NameOf(const CString& input) {
  return input == kStandardStream ? kStandardInputName : std::u16string_view(input);
}

// The layout of the whole image: with lanes it holds the depth of every
// lane.
ImageLayout WholeLayout(const ImageRequest& request) {
  ImageLayout layout = request.options.layout;
  const unsigned lanes = request.steps.transforms.lanes;
  if (lanes > 1 && layout.depth) layout.depth = *layout.depth * lanes;
  return layout;
}

// The bounds the inputs are read with: the whole image's, so that a byte
// without its place is named by its line; none when a range may crop such
// bytes away or the inputs are lanes to be joined (the image is checked
// against its bounds once the steps are taken).
ImageBounds ReadBounds(const ImageRequest& request, bool dense) {
  if (request.steps.interleave != 0 || request.steps.transforms.range) return {};
  return BoundsOf(WholeLayout(request), dense);
}

CString OutsideLine(std::u16string_view file, std::uint64_t address, const ImageLayout& layout) {
  const CString byte = CString(file) + u": byte " + HexText(address, 8);
  if (address < layout.offset) return byte + u" is below the offset " + HexText(layout.offset, 8);
  return byte + (layout.depth ? u" is beyond --depth" : u" is beyond the 256 MiB of a dense image");
}

}  // namespace

bool HasImageSteps(const ImageRequest& request) {
  const ImageTransforms& transforms = request.steps.transforms;
  return request.steps.interleave != 0 || transforms.range || transforms.fillRange || transforms.crc ||
         transforms.lanes > 1;
}

bool ConvertWithSteps(const ImageRequest& request, const std::vector<CString>& inputs) {
  const ImageOptions& options = request.options;
  const bool dense = FactsOf(options.format).dense;
  const ImageBounds readBounds = ReadBounds(request, dense);

  // Inputs: each read in full; kept open, so that no output replaces one.
  std::vector<std::unique_ptr<CStdioFile>> sources;
  std::vector<ByteImage> images;
  for (const CString& input : inputs) {
    sources.push_back(std::make_unique<CStdioFile>());
    CStdioFile& source = *sources.back();
    if (input == kStandardStream) {
      source.Attach(OsFile::StandardInput(CString(kStandardInputName)), CStdioFile::Mode::read);
    } else {
      source.Open(input, CStdioFile::Mode::read);
    }
    StandardErrorSink sink(NameOf(input));
    ByteImage& image = images.emplace_back();
    ImageBuilder builder(image, readBounds);
    if (!RunPipeline(source, builder, PipelineFlags{.extended = true, .strict = true}, sink).Converted()) return false;
  }
  // The name the messages give the image: its input's, or the joined output's.
  const std::u16string_view name = request.steps.interleave != 0 ? std::u16string_view(*request.output)
                                                                 : NameOf(inputs.front());
  ByteImage image;
  if (request.steps.interleave != 0) {
    image = InterleaveLanes(images, request.steps.transforms.laneBytes, options.layout.offset);
    images.clear();
  } else {
    image = std::move(images.front());
    images.clear();
  }

  ImageTransforms transforms = request.steps.transforms;
  const ImageBounds bounds = BoundsOf(WholeLayout(request), dense);
  transforms.bounds = {bounds.first, bounds.end};
  TransformOutcome outcome = TransformImage(std::move(image), transforms, options.layout.fill);
  if (outcome.refusal == TransformRefusal::outsideBounds) {
    WriteStandardError(OutsideLine(name, outcome.refusalAddress, options.layout) + u"\n");
    return false;
  }
  if (outcome.refusal) {
    WriteStandardError(RefusalLine(name, *transforms.crc, *outcome.refusal, outcome.refusalAddress) + u"\n");
    return false;
  }
  if (outcome.crc) WriteStandardError(CrcReportLine(name, *transforms.crc, *outcome.crc) + u"\n");

  // Outputs: all written, then all put in their files' places.
  const CString output = request.output                             ? *request.output
                         : inputs.front() == kStandardStream ? CString(kStandardStream)
                                                             : ImageOutputPathFor(options.format, inputs.front());
  ImageLayout writeLayout = options.layout;
  if (transforms.lanes > 1) writeLayout.offset = 0;
  std::vector<std::unique_ptr<CStdioFile>> outputs;
  for (size_t lane = 0; lane < outcome.images.size(); ++lane) {
    outputs.push_back(std::make_unique<CStdioFile>());
    CStdioFile& desFile = *outputs.back();
    if (output == kStandardStream) {
      desFile.Attach(OsFile::StandardOutput(CString(kStandardOutputName)), CStdioFile::Mode::write);
    } else {
      const CString path = transforms.lanes > 1 ? WithLaneNumber(output, static_cast<unsigned>(lane)) : output;
      // Refused when it names any input: each is asked in turn.
      for (size_t i = 1; i < sources.size(); ++i) CStdioFile().OpenReplacement(path, *sources[i]);
      desFile.OpenReplacement(path, *sources.front());
    }
    WriteImage(options.format, options.writer, outcome.images[lane], writeLayout, desFile);
  }
  for (const auto& desFile : outputs) desFile->Close();
  for (const auto& source : sources) source->Close();
  return true;
}
