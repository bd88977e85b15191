#pragma once
// Writes a memory image in one of the formats, with the writer the table of
// formats (ImageFormat.h) gives it.

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Writes image in format to desFile. A dense format writes the depth's
// words, or up to the last word with data. Throws CFileException.
void WriteImage(ImageFormat format, const ImageWriterOptions& options, const ByteImage& image,
                const ImageLayout& layout, CStdioFile& desFile);
