#include "convert/formats/IhexWriter.h"

#include "convert/formats/RecordText.h"
#include "convert/words/OutputLine.h"

namespace {

// ":", count, address and type, data, checksum, CR LF.
constexpr size_t RecordText(size_t dataBytes) { return 1 + 8 + 2 * dataBytes + 2 + 2; }
constexpr std::uint64_t kBlockBytes = 0x10000;
// Records written to one room in the output: the 04 record that may come
// first, then up to kBatchRecords data records.
constexpr size_t kBatchRecords = 32;
constexpr size_t kMaxBatchText = RecordText(2) + kBatchRecords * RecordText(kMaxIhexRecordBytes);

// Writes the record of type with count bytes at address (16 bits).
inline char* FormatIhexRecord(std::uint8_t type, std::uint16_t address, const std::uint8_t* bytes, size_t count,
                              char* out) {
  const auto size = static_cast<std::uint8_t>(count);
  *out++ = ':';
  out = FormatHexByte(size, out);
  unsigned sum = size + type;
  out = FormatAddressBytes(address, 2, sum, out);
  out = FormatHexByte(type, out);
  out = FormatDataBytes(bytes, count, sum, out);
  return AppendLineEnd(FormatHexByte(IntelChecksum(sum), out));
}

}  // namespace

void WriteIhex(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile) {
  std::uint64_t block = 0;  // the upper 16 bits the records now have
  ForEachRecord(image, layout.offset, options.recordBytes, kBlockBytes,
                [&](std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t records) {
                  for (size_t done = 0; done < records;) {
                    const size_t batch = std::min(records - done, kBatchRecords);
                    WriteBuiltLine<kMaxBatchText>(desFile, [&](char* out) {
                      if (address / kBlockBytes != block) {
                        block = address / kBlockBytes;
                        const std::uint8_t upper[2] = {static_cast<std::uint8_t>(block >> 8),
                                                       static_cast<std::uint8_t>(block & 0xFF)};
                        out = FormatIhexRecord(0x04, 0, upper, 2, out);
                      }
                      for (size_t k = 0; k < batch; ++k) {
                        const std::uint64_t at = address + k * count;
                        out = FormatIhexRecord(0x00, static_cast<std::uint16_t>(at % kBlockBytes), bytes + k * count,
                                               count, out);
                      }
                      return out;
                    });
                    address += batch * count;
                    bytes += batch * count;
                    done += batch;
                  }
                });
  desFile.WriteString(":00000001FF\r\n");
}
