/*
 * Writes an image to its output files part by part, split into lanes when there are several. An
 * empty outputs_ means that nothing is open yet, and Take then answers false without having
 * written anything. Once it is filled, a file error while a part is written becomes
 * ImageDrainAbandoned, and Finish runs the last part through the same path before it closes the
 * files.
 */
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
  if (transforms_.lanes <= 1) return TakeEach(std::span(&part, 1));
  if (!FitsItsLanes(part, transforms_)) throw ImageDrainAbandoned();
  const std::vector<ByteImage> lanes = LanesOf(part, transforms_);
  return TakeEach(lanes);
}

bool DrainedOutput::TakeEach(std::span<const ByteImage> parts) {
  if (outputs_.empty()) {
    try {
      Open(parts);
    } catch (const CFileException&) {
      return false;
    }
    if (outputs_.empty()) return false;
  }
  try {
    for (size_t k = 0; k < outputs_.size(); ++k) {
      outputs_[k].writer->Take(parts[k]);
      // The largest end over the parts so far, which Finish hands to the writer to settle against
      // the end it was opened with.
      outputs_[k].end = std::max(outputs_[k].end, parts[k].End());
    }
  } catch (const CFileException&) {
    throw ImageDrainAbandoned();
  }
  return true;
}

// A replacement for each path, its writer expecting its image to end where
// its first part does; none when a path takes none (those opened go).
void DrainedOutput::Open(std::span<const ByteImage> parts) {
  std::vector<Output> outputs;
  for (size_t k = 0; k < paths_.size(); ++k) {
    OsFile replacement = OsFile::CreateReplacementOnly(paths_[k]);
    // The replacements opened so far belong to the local vector and go with it, so outputs_ stays
    // empty and TakeEach reports a refusal: either every path has an output or none has.
    if (!replacement.IsOpen()) return;
    Output output{std::make_unique<CStdioFile>(writeBufferSize_), nullptr, 0};
    output.file->Attach(std::move(replacement), CStdioFile::Mode::write);
    output.writer = FactsOf(format_).parts(layout_, options_, parts[k].End(), *output.file);
    outputs.push_back(std::move(output));
  }
  outputs_ = std::move(outputs);
}

void DrainedOutput::Finish(const ByteImage& image) {
  if (!Take(image)) throw ImageDrainAbandoned();
  // Every writer finishes before the first file is closed, because closing puts a file in its
  // place: a refusal by the last lane must still find the earlier lanes' old files untouched.
  for (Output& output : outputs_) {
    if (!output.writer->Finish(output.end)) throw ImageDrainAbandoned();
  }
  for (Output& output : outputs_) output.file->Close();
}
