#pragma once
// Writes a memory image in one of the formats, with the writer the table of
// formats (ImageFormat.h) gives it: from the whole image, or for some
// formats in parts as it is read.

#include <cstdint>

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Writes image in format to desFile. A dense format writes the depth's
// words, or up to the last word with data. Throws CFileException.
void WriteImage(ImageFormat format, const ImageWriterOptions& options, const ByteImage& image,
                const ImageLayout& layout, CStdioFile& desFile);

// Writes an image that comes in parts, lowest bytes first: Take for each
// part, then Finish.
class ImagePartWriter {
 public:
  virtual ~ImagePartWriter() = default;
  // part: a finished image, each of whose bytes is above those of the parts
  // before it. Throws CFileException.
  virtual void Take(const ByteImage& part) = 0;
  // Ends the output of the image whose bytes end at end (ByteImage::End).
  // False when what was written depends on that end and was written for
  // the one expected, another: the output is then to be given up. Throws
  // CFileException.
  virtual bool Finish(std::uint64_t end) = 0;
};
