#pragma once
// Motorola S-records (.srec): the image's bytes as they are (in both byte
// orders, as in bin) at their byte address less the offset. An empty header
// (S0030000FC); data records of one kind for the whole file, the smallest
// whose address holds the highest byte address: S1 (16 bits), S2 (24 bits)
// or S3 (32 bits), each of at most --record-bytes bytes (16 by default) and
// never spanning a gap; the count of data records, S5 (up to 0xFFFF) or S6
// (up to 0xFFFFFF; more records get none); the end record of the kind, S9,
// S8 or S7, with start address 0. Upper-case digits; the checksum is the
// ones' complement of the low byte of the sum of count, address and data.
//
//   S0030000FC
//   S1130000000102030405060708090A0B0C0D0E0F74
//   S5030001FB
//   S9030000FC

#include <cstdint>
#include <memory>

#include "convert/formats/ImageFormat.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

enum class SrecKind : std::uint8_t { s1, s2, s3 };

// The most data bytes a record of kind holds: its count byte (at most 255)
// counts the address, the data and the checksum.
unsigned MaxSrecRecordBytes(SrecKind kind);

// The bytes from the offset on that records of recordBytes data bytes can
// address: those of the largest kind that holds them.
std::uint64_t SrecAddressableBytes(unsigned recordBytes);

// The image's bytes must lie within SrecAddressableBytes(recordBytes) of the
// offset. Throws CFileException.
void WriteSrec(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile);

// The same records from an image's parts. The kind of the data records
// comes from the last address: Finish says whether expectedEnd gave the
// same.
std::unique_ptr<ImagePartWriter> SrecPartWriter(const ImageLayout& layout, const ImageWriterOptions& options,
                                                std::uint64_t expectedEnd, CStdioFile& desFile);
