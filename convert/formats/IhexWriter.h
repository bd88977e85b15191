#pragma once
// Intel HEX (.hex), byte-addressed: the image's bytes as they are (in both
// byte orders, as in bin) at their byte address less the offset, in data
// records of at most --record-bytes bytes (16 by default) that never span a
// gap or a 64 KiB boundary; an 04 record before the first record of every
// 64 KiB block but block 0 (so before the first of all when its block is not
// 0, and whenever the upper 16 bits change); the end-of-file record last.
// Upper-case digits, valid checksums.
//
//   :020000040001F9
//   :10000000000102030405060708090A0B0C0D0E0F78
//   :00000001FF

#include <cstdint>
#include <memory>

#include "convert/formats/ImageFormat.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

inline constexpr unsigned kMaxIhexRecordBytes = 255;

// The image's bytes must lie within 4 GiB of the offset. Throws
// CFileException.
void WriteIhex(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile);

// The same records from an image's parts, whatever end they come to.
std::unique_ptr<ImagePartWriter> IhexPartWriter(const ImageLayout& layout, const ImageWriterOptions& options,
                                                std::uint64_t expectedEnd, CStdioFile& desFile);
