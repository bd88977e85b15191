/*
 * Keeps one table row per image format and answers questions about formats from it. FactsOf
 * indexes the table by enum value, so the rows must follow the enum's order, which is checked at
 * compile time. ImageFormatNamed and ImageFormatNameList walk the same rows, so the names accepted
 * and the names listed agree. The limits on record length and addressable range come from switches
 * instead, where a format without such a limit falls to the default.
 */
#include "convert/formats/ImageFormat.h"

#include <cstddef>

#include "convert/formats/BinWriter.h"
#include "convert/formats/CoeWriter.h"
#include "convert/formats/IhexWriter.h"
#include "convert/formats/LatticeWriter.h"
#include "convert/formats/MifWriter.h"
#include "convert/formats/QuartusHexWriter.h"
#include "convert/formats/SrecWriter.h"
#include "convert/formats/VmemWriter.h"
#include "convert/image/ImageLayout.h"

namespace {

constexpr ImageFormatFacts kImageFormats[] = {
    // Verilog $readmemh
    {ImageFormat::vmem, u"vmem", u".vmem", false, false, WriteVmem, VmemPartWriter},
    // Quartus Memory Initialization File
    {ImageFormat::mif, u"mif", u".mif", true, false, WriteMif, nullptr},
    // Vivado/ISE coefficient file
    {ImageFormat::coe, u"coe", u".coe", true, false, WriteCoe, nullptr},
    // Lattice memory file
    {ImageFormat::lattice, u"lattice", u".mem", true, false, WriteLattice, nullptr},
    // raw bytes
    {ImageFormat::bin, u"bin", u".bin", true, false, WriteBin, BinPartWriter},
    // Intel HEX, byte addresses
    {ImageFormat::ihex, u"ihex", u".hex", false, true, WriteIhex, IhexPartWriter},
    // Motorola S-records
    {ImageFormat::srec, u"srec", u".srec", false, true, WriteSrec, SrecPartWriter},
    // Intel HEX, word addresses
    {ImageFormat::quartusHex, u"quartus-hex", u".hex", true, false, WriteQuartusHex, nullptr},
};

constexpr bool InEnumOrder() {
  for (size_t i = 0; i < std::size(kImageFormats); ++i) {
    if (static_cast<size_t>(kImageFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(InEnumOrder(), "FactsOf finds a format's facts at its value");

}  // namespace

std::span<const ImageFormatFacts> ImageFormats() { return kImageFormats; }

// Indexes without a bounds check, so a new enumerator needs its own row at the matching position.
const ImageFormatFacts& FactsOf(ImageFormat format) { return kImageFormats[static_cast<size_t>(format)]; }

std::optional<ImageFormat> ImageFormatNamed(std::u16string_view name) {
  for (const ImageFormatFacts& facts : kImageFormats) {
    if (facts.name == name) return facts.format;
  }
  return std::nullopt;
}

std::u16string ImageFormatNameList() {
  std::u16string list;
  for (size_t i = 0; i < std::size(kImageFormats); ++i) {
    // The last name gets " or " before it, the others after the first a comma: "ihex, srec or
    // quartus-hex".
    if (i > 0) list += i + 1 == std::size(kImageFormats) ? u" or " : u", ";
    list += kImageFormats[i].name;
  }
  return list;
}

unsigned MaxRecordBytes(ImageFormat format) {
  switch (format) {
    case ImageFormat::ihex: return kMaxIhexRecordBytes;
    // An S-record's count byte covers address, data and checksum, so S1's two address bytes leave
    // 255 - 2 - 1 = 252 for data.
    case ImageFormat::srec: return MaxSrecRecordBytes(SrecKind::s1);
    default: return 0;
  }
}

std::uint64_t AddressableBytes(ImageFormat format, const ImageLayout& layout, const ImageWriterOptions& options) {
  constexpr std::uint64_t k4Gi = std::uint64_t{1} << 32;
  switch (format) {
    case ImageFormat::ihex: return k4Gi;
    case ImageFormat::srec: return SrecAddressableBytes(options.recordBytes);
    // These records address words, so the reach in bytes grows with the word: 16 GiB when
    // wordBytes is 4.
    case ImageFormat::quartusHex: return k4Gi * layout.wordBytes;
    default: return UINT64_MAX;
  }
}
