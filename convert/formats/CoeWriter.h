#pragma once
// Vivado/ISE coefficient file (.coe): hex radix, then every word from 0 to
// the depth - 1 as the initialization vector, one a line, separated by
// commas and ended by a semicolon.
//
//   memory_initialization_radix=16;
//   memory_initialization_vector=
//   0201,
//   0000;

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Throws CFileException.
void WriteCoe(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
              CStdioFile& desFile);
