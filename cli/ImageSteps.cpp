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

// The layout the inputs are read with: lanes read the whole image, which
// holds the depth of every lane; lanes to be joined are read from lane
// address 0, with no limit but the joined image's (checked once joined).
ImageLayout ReadLayout(const ImageRequest& request) {
  ImageLayout layout = request.options.layout;
  const ImageTransforms& transforms = request.steps.transforms;
  if (request.steps.interleave != 0) {
    layout.offset = 0;
    layout.depth.reset();
  } else if (transforms.lanes > 1 && layout.depth) {
    layout.depth = *layout.depth * transforms.lanes;
  }
  return layout;
}

// A byte of image that its layout has no place for: the first beyond the
// depth (or the most a dense image holds), if any.
std::optional<std::uint64_t> BeyondBounds(const ByteImage& image, const ImageLayout& layout, bool dense) {
  const ImageBounds bounds = BoundsOf(layout, dense);
  if (image.Empty() || image.End() <= bounds.end) return std::nullopt;
  std::optional<std::uint64_t> first;
  image.ForEachRun([&](std::uint64_t address, const std::uint8_t*, size_t size) {
    if (!first && address + size > bounds.end) first = std::max(address, bounds.end);
  });
  return first;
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
  const ImageLayout readLayout = ReadLayout(request);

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
    ImageBuilder builder(image, BoundsOf(readLayout, dense && request.steps.interleave == 0));
    if (!RunPipeline(source, builder, PipelineFlags{.extended = true, .strict = true}, sink).Converted()) return false;
  }
  // The name the messages give the image: its input's, or the joined output's.
  const std::u16string_view name = request.steps.interleave != 0 ? std::u16string_view(*request.output)
                                                                 : NameOf(inputs.front());
  ByteImage image;
  if (request.steps.interleave != 0) {
    image = InterleaveLanes(images, request.steps.transforms.laneBytes, options.layout.offset);
    images.clear();
    if (const auto beyond = BeyondBounds(image, options.layout, dense)) {
      WriteStandardError(CString(name) + u": the joined lanes put byte " + HexText(*beyond, 8) +
                         (options.layout.depth ? u" beyond --depth\n" : u" beyond the 256 MiB of a dense image\n"));
      return false;
    }
  } else {
    image = std::move(images.front());
    images.clear();
  }

  TransformOutcome outcome = TransformImage(std::move(image), request.steps.transforms, options.layout.fill);
  const ImageTransforms& transforms = request.steps.transforms;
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
