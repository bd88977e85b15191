#include "convert/BinWriter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/ImageWords.h"
#include "convert/OutputLine.h"

namespace {

class BinWriter final : public WordSink {
 public:
  BinWriter(CStdioFile& desFile, const ImageLayout& layout)
      : desFile_(desFile), wordBytes_(layout.wordBytes), bigEndian_(layout.bigEndian) {
    std::memset(fill_, layout.fill, sizeof fill_);
  }

  void Words(std::uint64_t, const std::uint64_t* words, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      OutputLine<8> bytes(desFile_);
      char* out = bytes.Begin();
      for (unsigned k = 0; k < wordBytes_; ++k) {
        const unsigned significance = bigEndian_ ? wordBytes_ - 1 - k : k;
        *out++ = static_cast<char>(words[i] >> (8 * significance));
      }
      bytes.Write(out);
    }
  }

  void Gap(std::uint64_t, std::uint64_t count) override {
    for (std::uint64_t left = count * wordBytes_; left > 0;) {
      const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(left, sizeof fill_));
      desFile_.WriteString({fill_, piece});
      left -= piece;
    }
  }

 private:
  CStdioFile& desFile_;
  unsigned wordBytes_;
  bool bigEndian_;
  char fill_[4096];
};

}  // namespace

void WriteBin(const ByteImage& image, const ImageLayout& layout, CStdioFile& desFile) {
  BinWriter writer(desFile, layout);
  SendAllWords(image, layout, DenseWordCount(image, layout), writer);
}
