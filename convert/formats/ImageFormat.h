#pragma once
// The memory-image formats: the name each has on the command line, the
// extension of its files, and whether it writes every word from word 0 to
// the depth (dense) or only the words that hold data (sparse).

#include <cstdint>
#include <optional>
#include <string_view>

enum class ImageFormat : std::uint8_t { vmem, mif, coe, lattice, bin };

struct ImageFormatFacts {
  ImageFormat format;
  std::u16string_view name;       // as --format takes it
  std::u16string_view extension;  // of its files, with the dot
  bool dense;                     // every word up to the depth, gaps filled
};

inline constexpr ImageFormatFacts kImageFormats[] = {
    {ImageFormat::vmem, u"vmem", u".vmem", false},  // Verilog $readmemh
    {ImageFormat::mif, u"mif", u".mif", true},      // Quartus Memory Initialization File
    {ImageFormat::coe, u"coe", u".coe", true},      // Vivado/ISE coefficient file
    {ImageFormat::lattice, u"lattice", u".mem", true},  // Lattice memory file
    {ImageFormat::bin, u"bin", u".bin", true},      // raw bytes
};

const ImageFormatFacts& FactsOf(ImageFormat format);

// The format of a --format name (exact, lower case), or none.
std::optional<ImageFormat> ImageFormatNamed(std::u16string_view name);
