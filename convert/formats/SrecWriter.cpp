#include "convert/formats/SrecWriter.h"

#include "convert/formats/RecordText.h"
#include "convert/words/OutputLine.h"

namespace {

constexpr unsigned kMaxCount = 255;

// The address bytes of a record of kind.
unsigned AddressBytes(SrecKind kind) { return 2 + static_cast<unsigned>(kind); }

// "S", type, count, address (at most 4 bytes), data, checksum, CR LF.
constexpr size_t kMaxRecordText = 2 + 2 * kMaxCount + 2;
// Data records written to one room in the output.
constexpr size_t kBatchRecords = 32;

// Writes records data records of count bytes each from address on, with
// addresses of kAddressBytes bytes; records of 16 bytes, the default and
// the commonest, in their fixed line.
template <unsigned kAddressBytes>
char* FormatDataRecords(std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t records, char* out) {
  if (count == kFixedRecordData) {
    constexpr Record16 kShape = kAddressBytes == 2 ? Record16::s1 : kAddressBytes == 3 ? Record16::s2 : Record16::s3;
    return FormatRecords16<kShape>(static_cast<std::uint32_t>(address), bytes, records, out);
  }
  constexpr char kType = static_cast<char>('0' + kAddressBytes - 1);
  for (size_t k = 0; k < records; ++k) {
    out = FormatSrecRecord(kType, kAddressBytes, address + k * count, bytes + k * count, count, out);
  }
  return out;
}

void WriteSrecRecord(CStdioFile& desFile, char type, unsigned addressBytes, std::uint64_t address,
                     const std::uint8_t* bytes = nullptr, size_t count = 0) {
  WriteBuiltLine<kMaxRecordText>(
      desFile, [&](char* out) { return FormatSrecRecord(type, addressBytes, address, bytes, count, out); });
}

// The smallest kind whose addresses reach lastAddress.
SrecKind KindFor(std::uint64_t lastAddress) {
  if (lastAddress <= 0xFFFF) return SrecKind::s1;
  if (lastAddress <= 0xFFFFFF) return SrecKind::s2;
  return SrecKind::s3;
}

}  // namespace

unsigned MaxSrecRecordBytes(SrecKind kind) { return kMaxCount - AddressBytes(kind) - 1; }

std::uint64_t SrecAddressableBytes(unsigned recordBytes) {
  if (recordBytes <= MaxSrecRecordBytes(SrecKind::s3)) return std::uint64_t{1} << 32;
  if (recordBytes <= MaxSrecRecordBytes(SrecKind::s2)) return std::uint64_t{1} << 24;
  return std::uint64_t{1} << 16;
}

void WriteSrec(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile) {
  const SrecKind kind = KindFor(image.Empty() ? 0 : image.End() - 1 - layout.offset);
  const unsigned addressBytes = AddressBytes(kind);
  WriteSrecRecord(desFile, '0', 2, 0);
  std::uint64_t records = 0;
  ForEachRecord(image, layout.offset, options.recordBytes, 0,
                [&](std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t many) {
                  for (size_t done = 0; done < many;) {
                    const size_t batch = std::min(many - done, kBatchRecords);
                    WriteBuiltLine<kBatchRecords * kMaxRecordText>(desFile, [&](char* out) {
                      switch (kind) {
                        case SrecKind::s1: return FormatDataRecords<2>(address, bytes, count, batch, out);
                        case SrecKind::s2: return FormatDataRecords<3>(address, bytes, count, batch, out);
                        case SrecKind::s3: break;
                      }
                      return FormatDataRecords<4>(address, bytes, count, batch, out);
                    });
                    address += batch * count;
                    bytes += batch * count;
                    done += batch;
                  }
                  records += many;
                });
  if (records <= 0xFFFF) {
    WriteSrecRecord(desFile, '5', 2, records);
  } else if (records <= 0xFFFFFF) {
    WriteSrecRecord(desFile, '6', 3, records);
  }
  WriteSrecRecord(desFile, static_cast<char>('9' - static_cast<int>(kind)), addressBytes, 0);
}
