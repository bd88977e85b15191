#pragma once
// Quartus Memory Initialization File (.mif): the width and depth, hex
// radixes, then every word from 0 to DEPTH - 1 between CONTENT BEGIN and
// END; consecutive words of one value (gaps of fill words among them) as one
// range.
//
//   WIDTH=16;
//   DEPTH=256;
//   ADDRESS_RADIX=HEX;
//   DATA_RADIX=HEX;
//   CONTENT BEGIN
//   0000 : 0201;
//   [0001..00FF] : 0000;
//   END;

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Throws CFileException.
void WriteMif(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
              CStdioFile& desFile);
