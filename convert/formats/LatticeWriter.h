#pragma once
// Lattice memory file (.mem): a header with the hex format, the depth, the
// width and hex radixes, then every word from 0 to the depth - 1, one a line.
//
//   #Format=Hex
//   #Depth=256
//   #Width=16
//   #AddrRadix=3
//   #DataRadix=3
//   #Data
//   0201
//   0000
//
// Without the header (ImageWriterOptions::header false) the words alone, one
// a line: what Verilog's $readmemh reads too (Icarus refuses the # lines).

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Throws CFileException.
void WriteLattice(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
                  CStdioFile& desFile);
