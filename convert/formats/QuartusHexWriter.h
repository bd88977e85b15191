#pragma once
// Word-addressed Intel HEX for Quartus memory initialisation (.hex): every
// word from 0 to the depth - 1, one a record: the record's address is the
// word address (its low 16 bits), its count the word's bytes, its data the
// word's value, most significant digit first. Past 64 Ki words an address
// record before the first word of every 64 Ki words gives the upper bits of
// the word address: an 02 record with value (word address >> 16) x 0x1000,
// since an 02 value counts 16 words, as Quartus's "address offset" record
// and its simulation models read it; from 1 Mi words on, which an 02 value
// cannot reach, an 04 record with the upper 16 bits. Valid checksums; the
// end-of-file record last.
//
//   :020000000201FB
//   :020001000403F6
//   :020000021000EC
//   :020000000605F3
//   :00000001FF

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

// The image's words must lie within 4 Gi words of the offset. Throws
// CFileException.
void WriteQuartusHex(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
                     CStdioFile& desFile);
