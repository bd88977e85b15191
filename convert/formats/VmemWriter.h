#pragma once
// Verilog $readmemh text (.vmem): the words that hold data, in hex, 16
// bytes' worth to a line; "@" and the word address (hex, at least four
// digits) begin the line where a run of consecutive words starts. Gaps are
// skipped; $readmemh leaves those words as they are.
//
//   @0008 0201 0403 0605 0807 0A09 0C0B 0E0D 100F
//   1211
//   @1000 0201

#include <cstdint>
#include <memory>

#include "convert/formats/ImageFormat.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// Throws CFileException.
void WriteVmem(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile);

// The same text from an image's parts. The width of the addresses comes
// from the last word: Finish says whether expectedEnd gave the same.
std::unique_ptr<ImagePartWriter> VmemPartWriter(const ImageLayout& layout, const ImageWriterOptions& options,
                                                std::uint64_t expectedEnd, CStdioFile& desFile);
