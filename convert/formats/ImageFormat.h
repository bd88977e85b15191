#pragma once
// The memory-image formats, in one table: the name each has on the command
// line, the extension of its files, whether it writes every word from word 0
// to the depth (dense) or only the words that hold data (sparse), whether
// its records are byte-addressed (they take a record length, not a depth),
// and its writer. The command line's list of names and its messages come
// from here.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class ByteImage;
class CStdioFile;
class ImagePartWriter;
struct ImageLayout;

enum class ImageFormat : std::uint8_t { vmem, mif, coe, lattice, bin, ihex, srec, quartusHex };

// Data bytes a record of ihex and srec holds when none are asked for.
inline constexpr unsigned kDefaultRecordBytes = 16;

// What some writers take beyond the layout.
struct ImageWriterOptions {
  unsigned recordBytes = kDefaultRecordBytes;  // ihex, srec: data bytes a record, at most
  bool header = true;                          // lattice: the # lines before the words
};

// Writes image to desFile. Throws CFileException.
using ImageWriterFunction = void (*)(const ByteImage& image, const ImageLayout& layout,
                                     const ImageWriterOptions& options, CStdioFile& desFile);

// A writer of format that takes the image in parts (ImagePartWriter), for
// an image expected to end at expectedEnd. Throws CFileException.
using ImagePartWriterMaker = std::unique_ptr<ImagePartWriter> (*)(const ImageLayout& layout,
                                                                   const ImageWriterOptions& options,
                                                                   std::uint64_t expectedEnd, CStdioFile& desFile);

struct ImageFormatFacts {
  ImageFormat format;
  std::u16string_view name;       // as --format takes it
  std::u16string_view extension;  // of its files, with the dot
  bool dense;                     // every word up to the depth, gaps filled
  bool byteRecords;               // byte-addressed records: a record length, no depth
  ImageWriterFunction write;
  ImagePartWriterMaker parts;     // nullptr: written from the whole image only
};

// Every format, in the order of ImageFormat.
std::span<const ImageFormatFacts> ImageFormats();

const ImageFormatFacts& FactsOf(ImageFormat format);

// The format of a --format name (exact, lower case), or none.
std::optional<ImageFormat> ImageFormatNamed(std::u16string_view name);

// The names, in the table's order, as a list in words: "vmem, mif, ... or
// quartus-hex".
std::u16string ImageFormatNameList();

// The most data bytes one record of format holds: 255 for ihex, 252 for srec
// (S1 records; S2 hold 251, S3 250); 0 for a format without a record length.
unsigned MaxRecordBytes(ImageFormat format);

// The bytes from the offset on that the records of format can address with
// options: 4 GiB for ihex (4 Gi words for quartus-hex), for srec those of
// the largest record kind that holds options.recordBytes; UINT64_MAX for a
// format without addresses of a fixed width.
std::uint64_t AddressableBytes(ImageFormat format, const ImageLayout& layout, const ImageWriterOptions& options);
