#pragma once
// The output of an image written while it is read: the image drains into
// it (ByteImage::DrainInto), a part at a time, so that an image read in
// ascending order is never held whole. It opens its file at the first part,
// and only as a replacement of the file at its path, which takes that
// file's place at Finish and is removed if the writing is given up; a path
// that would be written where it stands (a pipe, a device, an open
// descriptor), or cannot be opened now, takes no part, and the image is
// then held and written after the reading, as any image.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/formats/ImageFormat.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"
#include "framework/String.h"

class DrainedOutput final : public ByteImageDrain {
 public:
  DrainedOutput(ImageFormat format, const ImageWriterOptions& options, const ImageLayout& layout, CString path,
                size_t writeBufferSize);

  // Writes part, opening the file at the first. False when the file is not
  // to be opened. Throws ImageDrainAbandoned when the writing fails (it is
  // done again, with the same error, after the reading).
  bool Take(const ByteImage& part) override;

  // Whether a part was taken.
  bool Started() const { return writer_ != nullptr; }

  // After a part was taken: writes the rest of the image, the finished
  // image, and closes the file, which takes its place. Throws
  // ImageDrainAbandoned when what was written depends on where the image
  // ends and was written for another end; CFileException.
  void Finish(const ByteImage& image);

 private:
  ImageFormat format_;
  ImageWriterOptions options_;
  ImageLayout layout_;
  CString path_;
  CStdioFile file_;
  std::unique_ptr<ImagePartWriter> writer_;
};
