#include "convert/formats/SrecWriter.h"

#include <algorithm>
#include <memory>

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

// The smallest kind whose addresses reach the last byte of an image whose
// bytes end at end (0: none).
SrecKind KindUpTo(std::uint64_t end, std::uint64_t offset) {
  const std::uint64_t lastAddress = end == 0 ? 0 : end - 1 - offset;
  if (lastAddress <= 0xFFFF) return SrecKind::s1;
  if (lastAddress <= 0xFFFFFF) return SrecKind::s2;
  return SrecKind::s3;
}

// The header, the data records of the kind the last address needs, the
// count record and the end record.
class SrecParts final : public ImagePartWriter {
 public:
  SrecParts(const ImageLayout& layout, const ImageWriterOptions& options, std::uint64_t expectedEnd,
            CStdioFile& desFile)
      : desFile_(desFile), offset_(layout.offset), kind_(KindUpTo(expectedEnd, layout.offset)),
        cutter_(layout.offset, options.recordBytes, 0, Emit{this}) {
    WriteSrecRecord(desFile_, '0', 2, 0);
  }

  void Take(const ByteImage& part) override { cutter_.Take(part); }

  bool Finish(std::uint64_t end) override {
    cutter_.Finish();
    if (records_ <= 0xFFFF) {
      WriteSrecRecord(desFile_, '5', 2, records_);
    } else if (records_ <= 0xFFFFFF) {
      WriteSrecRecord(desFile_, '6', 3, records_);
    }
    WriteSrecRecord(desFile_, static_cast<char>('9' - static_cast<int>(kind_)), AddressBytes(kind_), 0);
    return KindUpTo(end, offset_) == kind_;
  }

 private:
  // Writes many data records of count bytes each from address on.
  void Write(std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t many) {
    const auto writeBatch = [&](std::uint64_t at, const std::uint8_t* from, size_t batch) {
      WriteBuiltLine<kBatchRecords * kMaxRecordText>(desFile_, [&](char* out) {
        switch (kind_) {
          case SrecKind::s1: return FormatDataRecords<2>(at, from, count, batch, out);
          case SrecKind::s2: return FormatDataRecords<3>(at, from, count, batch, out);
          case SrecKind::s3: break;
        }
        return FormatDataRecords<4>(at, from, count, batch, out);
      });
    };
    InBatches<kBatchRecords>(address, bytes, count, many, writeBatch);
    records_ += many;
  }

  struct Emit {
    SrecParts* writer;
    void operator()(std::uint64_t address, const std::uint8_t* bytes, size_t count, size_t many) const {
      writer->Write(address, bytes, count, many);
    }
  };

  CStdioFile& desFile_;
  std::uint64_t offset_;
  SrecKind kind_;
  std::uint64_t records_ = 0;  // data records written
  RecordCutter<Emit> cutter_;
};

}  // namespace

unsigned MaxSrecRecordBytes(SrecKind kind) { return kMaxCount - AddressBytes(kind) - 1; }

std::uint64_t SrecAddressableBytes(unsigned recordBytes) {
  if (recordBytes <= MaxSrecRecordBytes(SrecKind::s3)) return std::uint64_t{1} << 32;
  if (recordBytes <= MaxSrecRecordBytes(SrecKind::s2)) return std::uint64_t{1} << 24;
  return std::uint64_t{1} << 16;
}

void WriteSrec(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
               CStdioFile& desFile) {
  SrecParts parts(layout, options, image.End(), desFile);
  parts.Take(image);
  parts.Finish(image.End());
}

std::unique_ptr<ImagePartWriter> SrecPartWriter(const ImageLayout& layout, const ImageWriterOptions& options,
                                                std::uint64_t expectedEnd, CStdioFile& desFile) {
  return std::make_unique<SrecParts>(layout, options, expectedEnd, desFile);
}
