#pragma once
// Raw binary (.bin): every word from 0 to the depth - 1, each as its bytes
// in the layout's byte order (little-endian: the least significant first).
// A word holds its bytes in that same order, so the file is the image's
// bytes as the records put them, from the offset on, with the fill byte
// wherever none did: whatever the byte order.

#include <cstdint>
#include <memory>

#include "convert/formats/ImageFormat.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Throws CFileException.
void WriteBin(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
              CStdioFile& desFile);

// The same bytes from an image's parts, whatever end they come to.
std::unique_ptr<ImagePartWriter> BinPartWriter(const ImageLayout& layout, const ImageWriterOptions& options,
                                               std::uint64_t expectedEnd, CStdioFile& desFile);
