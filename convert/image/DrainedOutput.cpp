#include "convert/image/DrainedOutput.h"

#include <algorithm>
#include <utility>

#include "framework/FileException.h"
#include "framework/OsFile.h"

DrainedOutput::DrainedOutput(ImageFormat format, const ImageWriterOptions& options, const ImageLayout& layout,
                             const ImageTransforms& transforms, std::span<const CString> paths,
                             size_t writeBufferSize)
    : format_(format), options_(options), layout_(layout), transforms_(transforms), paths_(paths.begin(), paths.end()),
      writeBufferSize_(writeBufferSize) {}

bool DrainedOutput::Take(const ByteImage& part) {
  if (transforms_.lanes > 1 && !FitsItsLanes(part, transforms_)) throw ImageDrainAbandoned();
  if (outputs_.empty()) {
    try {
      Open(part);
    } catch (const CFileException&) {
      return false;
    }
    if (outputs_.empty()) return false;
  }
  try {
    Write(part);
  } catch (const CFileException&) {
    throw ImageDrainAbandoned();
  }
  return true;
}

// A replacement for each path, its writer expecting the image to end where
// the first part does; none when a path takes none (those opened go).
void DrainedOutput::Open(const ByteImage& part) {
  std::vector<Output> outputs;
  for (size_t k = 0; k < paths_.size(); ++k) {
    OsFile replacement = OsFile::CreateReplacementOnly(paths_[k]);
    if (!replacement.IsOpen()) return;
    Output output{std::make_unique<CStdioFile>(writeBufferSize_), nullptr, 0};
    output.file->Attach(std::move(replacement), CStdioFile::Mode::write);
    const std::uint64_t end =
        transforms_.lanes > 1 ? LaneOf(part, transforms_, static_cast<unsigned>(k)).End() : part.End();
    output.writer = FactsOf(format_).parts(layout_, options_, end, *output.file);
    outputs.push_back(std::move(output));
  }
  outputs_ = std::move(outputs);
}

void DrainedOutput::Write(const ByteImage& part) {
  if (transforms_.lanes <= 1) {
    outputs_.front().writer->Take(part);
    outputs_.front().end = std::max(outputs_.front().end, part.End());
    return;
  }
  const std::vector<ByteImage> lanes = LanesOf(part, transforms_);
  for (size_t k = 0; k < outputs_.size(); ++k) {
    outputs_[k].writer->Take(lanes[k]);
    outputs_[k].end = std::max(outputs_[k].end, lanes[k].End());
  }
}

void DrainedOutput::Finish(const ByteImage& image) {
  if (!Take(image)) throw ImageDrainAbandoned();
  for (Output& output : outputs_) {
    if (!output.writer->Finish(output.end)) throw ImageDrainAbandoned();
  }
  for (Output& output : outputs_) output.file->Close();
}
