#include "convert/formats/IhexWriter.h"

#include <algorithm>
#include <memory>

#include "convert/formats/RecordText.h"

namespace {

constexpr std::uint64_t kBlockBytes = 0x10000;
// Records written to one room in the output: the 04 record that may come
// first, then up to kBatchRecords data records.
constexpr size_t kBatchRecords = 32;
constexpr size_t kMaxBatchText = IntelRecordText(2) + kBatchRecords * IntelRecordText(kMaxIhexRecordBytes);

// Writes records data records of count bytes each from address on.
[[gnu::always_inline]] inline char* FormatDataRecords(std::uint64_t address, const std::uint8_t* bytes, size_t count,
                                                      size_t records, char* out) {
  for (size_t k = 0; k < records; ++k) {
    const std::uint64_t at = address + k * count;
    out = FormatIntelRecord(0x00, static_cast<std::uint16_t>(at % kBlockBytes), bytes + k * count, count, out);
  }
  return out;
}

// Data records, with an 04 record wherever the upper 16 bits change.
class IhexParts final : public ImagePartWriter {
 public:
  IhexParts(const ImageLayout& layout, const ImageWriterOptions& options, CStdioFile& desFile)
      : desFile_(desFile), cutter_(layout.offset, options.recordBytes, kBlockBytes, Emit{this}) {}

  void Take(const ByteImage& part) override { cutter_.Take(part); }

  bool Finish(std::uint64_t) override {
    cutter_.Finish();
    desFile_.WriteString(kIntelEndOfFile);
    return true;
  }

 private:
  // Writes records data records of count bytes each from address on.
  void Write(std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t records) {
    const auto writeBatch = [&](std::uint64_t at, const std::uint8_t* from, size_t batch) {
      WriteBuiltLine<kMaxBatchText>(desFile_, [&](char* out) {
        if (at / kBlockBytes != block_) {
          block_ = at / kBlockBytes;
          out = FormatIntelAddressRecord(0x04, block_, out);
        }
        // Records of 16 bytes, the default and the commonest, in their fixed line.
        if (count == kFixedRecordData) {
          return FormatRecords16<Record16::intel>(static_cast<std::uint32_t>(at % kBlockBytes), from, batch, out);
        }
        return FormatDataRecords(at, from, count, batch, out);
      });
    };
    InBatches<kBatchRecords>(address, bytes, count, records, writeBatch);
  }

  struct Emit {
    IhexParts* writer;
    void operator()(std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t records) const {
      writer->Write(address, bytes, count, records);
    }
  };

  CStdioFile& desFile_;
  std::uint64_t block_ = 0;  // the upper 16 bits the records now have
  RecordCutter<Emit> cutter_;
};

}  // namespace

void WriteIhex(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile) {
  IhexParts parts(layout, options, desFile);
  parts.Take(image);
  parts.Finish(image.End());
}

std::unique_ptr<ImagePartWriter> IhexPartWriter(const ImageLayout& layout, const ImageWriterOptions& options,
                                                std::uint64_t, CStdioFile& desFile) {
  return std::make_unique<IhexParts>(layout, options, desFile);
}
