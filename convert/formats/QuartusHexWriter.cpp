#include "convert/formats/QuartusHexWriter.h"

#include "convert/formats/ImageText.h"
#include "convert/formats/RecordText.h"
#include "convert/image/ImageWords.h"
#include "convert/words/OutputLine.h"

namespace {

constexpr std::uint64_t kBlockWords = 0x10000;
// The first block an 02 record's value (16 words a unit) cannot reach.
constexpr std::uint64_t kFirstLinearBlock = 0x10;

// ":", count, address and type, data, checksum, CR LF.
constexpr size_t RecordText(size_t dataBytes) { return 1 + 8 + 2 * dataBytes + 2 + 2; }

char* FormatRecord(std::uint8_t type, std::uint16_t address, const std::uint8_t* bytes, unsigned count,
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

class QuartusHexWriter final : public EachWordSink {
 public:
  QuartusHexWriter(CStdioFile& desFile, const ImageLayout& layout) : EachWordSink(layout), desFile_(desFile) {}

 private:
  // An address record, then a word of at most 8 bytes.
  static constexpr size_t kMaxText = RecordText(2) + RecordText(kMaxWordDigits / 2);

  void WriteWord(const std::uint8_t* word) override {
    WriteBuiltLine<kMaxText>(desFile_, [&](char* out) {
      const std::uint64_t block = next_ / kBlockWords;
      if (block != block_) {
        block_ = block;
        const std::uint64_t value = block < kFirstLinearBlock ? block << 12 : block;
        const std::uint8_t upper[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
        out = FormatRecord(block < kFirstLinearBlock ? 0x02 : 0x04, 0, upper, 2, out);
      }
      out = FormatRecord(0x00, static_cast<std::uint16_t>(next_ % kBlockWords), word, WordBytes(), out);
      ++next_;
      return out;
    });
  }

  CStdioFile& desFile_;
  std::uint64_t next_ = 0;   // the word address of the next word
  std::uint64_t block_ = 0;  // the 64 Ki words the address records now give
};

}  // namespace

void WriteQuartusHex(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
                     CStdioFile& desFile) {
  QuartusHexWriter writer(desFile, layout);
  SendAllWords(image, layout, DenseWordCount(image, layout), writer);
  desFile.WriteString(":00000001FF\r\n");
}
