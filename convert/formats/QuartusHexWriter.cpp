#include "convert/formats/QuartusHexWriter.h"

#include <algorithm>
#include <cstring>

#include "convert/formats/ImageText.h"
#include "convert/formats/RecordText.h"
#include "convert/image/ImageWords.h"

namespace {

constexpr std::uint64_t kBlockWords = 0x10000;
// The first block an 02 record's value (16 words a unit) cannot reach.
constexpr std::uint64_t kFirstLinearBlock = 0x10;

class QuartusHexWriter final : public WordSink {
 public:
  QuartusHexWriter(CStdioFile& desFile, const ImageLayout& layout)
      : desFile_(desFile), wordBytes_(layout.wordBytes) {
    std::memset(fillWord_, layout.fill, sizeof fillWord_);
  }

  void Words(std::uint64_t, const std::uint8_t* words, size_t count) override {
    WriteRecords(words, wordBytes_, count);
  }
  void Gap(std::uint64_t, std::uint64_t count) override {
    for (std::uint64_t left = count; left > 0;) {
      const size_t batch = static_cast<size_t>(std::min<std::uint64_t>(left, kBatchRecords));
      WriteRecords(fillWord_, 0, batch);
      left -= batch;
    }
  }

 private:
  // Records written to one room in the output, and their longest text: each
  // a word of at most 8 bytes and perhaps an address record before it.
  static constexpr size_t kBatchRecords = 32;
  static constexpr size_t kMaxBatchText = kBatchRecords * (IntelRecordText(2) + IntelRecordText(kMaxWordDigits / 2));

  // Writes count words, the next word stride bytes after each, one a record
  // at the word addresses from next_ on.
  void WriteRecords(const std::uint8_t* words, size_t stride, size_t count) {
    for (size_t done = 0; done < count;) {
      const size_t batch = std::min(count - done, kBatchRecords);
      WriteBuiltLine<kMaxBatchText>(desFile_, [&](char* out) {
        for (size_t k = 0; k < batch; ++k) {
          const std::uint64_t block = next_ / kBlockWords;
          if (block != block_) [[unlikely]] {
            block_ = block;
            out = block < kFirstLinearBlock ? FormatIntelAddressRecord(0x02, block << 12, out)
                                            : FormatIntelAddressRecord(0x04, block, out);
          }
          out = FormatIntelRecord(0x00, static_cast<std::uint16_t>(next_ % kBlockWords), words + (done + k) * stride,
                                  wordBytes_, out);
          ++next_;
        }
        return out;
      });
      done += batch;
    }
  }

  CStdioFile& desFile_;
  unsigned wordBytes_;
  std::uint8_t fillWord_[8];
  std::uint64_t next_ = 0;   // the word address of the next word
  std::uint64_t block_ = 0;  // the 64 Ki words the address records now give
};

}  // namespace

void WriteQuartusHex(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
                     CStdioFile& desFile) {
  QuartusHexWriter writer(desFile, layout);
  SendAllWords(image, layout, DenseWordCount(image, layout), writer);
  desFile.WriteString(kIntelEndOfFile);
}
