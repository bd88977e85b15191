#pragma once
// The outputs of an image written while it is read: the image drains into
// them (ByteImage::DrainInto), a part at a time, so that an image read in
// ascending order is never held whole; with lanes, each part is split into
// its lanes and each lane's part goes to that lane's output. The files are
// opened at the first part, and only as replacements of the files at their
// paths, which take those files' places at Finish and are removed if the
// writing is given up; a path that would be written where it stands (a
// pipe, a device, an open descriptor), or cannot be opened now, takes no
// part, and the image is then held and written after the reading, as any
// image.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "convert/formats/ImageFormat.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "convert/image/Transforms.h"
#include "framework/PageBlock.h"
#include "framework/StdioFile.h"
#include "framework/String.h"

class DrainedOutput final : public ByteImageDrain {
 public:
  // paths: one output, or with transforms.lanes one a lane; layout: that
  // of each output.
  DrainedOutput(ImageFormat format, const ImageWriterOptions& options, const ImageLayout& layout,
                const ImageTransforms& transforms, std::span<const CString> paths, size_t writeBufferSize);

  // Writes part, opening the files at the first. False when a file is not
  // to be opened. Throws ImageDrainAbandoned when the writing fails (it is
  // done again, with the same error, after the reading) or a byte falls past
  // its lane's end (refused after the reading).
  bool Take(const ByteImage& part) override;

  // Whether a part was taken.
  bool Started() const { return !outputs_.empty(); }

  // After a part was taken: writes the rest of the image, the finished
  // image, and closes the files, which take their places. Throws
  // ImageDrainAbandoned when what was written depends on where an output's
  // image ends and was written for another end, or as Take; CFileException.
  void Finish(const ByteImage& image);

 private:
  struct Output {
    std::unique_ptr<CStdioFile> file;
    std::unique_ptr<ImagePartWriter> writer;
    std::uint64_t end = 0;  // of the parts taken
  };

  // Take of parts, the part of each output: the image's, or with lanes
  // each lane's of it.
  bool TakeEach(std::span<const ByteImage> parts);
  void Open(std::span<const ByteImage> parts);

  ImageFormat format_;
  ImageWriterOptions options_;
  ImageLayout layout_;
  ImageTransforms transforms_;
  std::vector<CString> paths_;
  size_t writeBufferSize_;
  PageBlockReuse reuse_;  // the lanes' parts, one after another in the same blocks
  std::vector<Output> outputs_;
};
