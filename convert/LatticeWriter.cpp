#include "convert/LatticeWriter.h"

#include <cstring>

#include <string>

#include "convert/ImageText.h"
#include "convert/ImageWords.h"
#include "convert/OutputLine.h"

namespace {

class LatticeWriter final : public WordSink {
 public:
  LatticeWriter(CStdioFile& desFile, const ImageLayout& layout)
      : desFile_(desFile), wordBytes_(layout.wordBytes) {
    std::memset(fillWord_, layout.fill, sizeof fillWord_);
  }

  void Words(std::uint64_t, const std::uint8_t* words, size_t count) override {
    for (size_t i = 0; i < count; ++i) WriteWord(words + i * wordBytes_);
  }
  void Gap(std::uint64_t, std::uint64_t count) override {
    for (std::uint64_t i = 0; i < count; ++i) WriteWord(fillWord_);
  }

 private:
  static constexpr size_t kMaxText = kMaxWordDigits + 2;

  void WriteWord(const std::uint8_t* word) {
    WriteBuiltLine<kMaxText>(desFile_, [&](char* out) { return AppendLineEnd(FormatWord(word, wordBytes_, out)); });
  }

  CStdioFile& desFile_;
  unsigned wordBytes_;
  std::uint8_t fillWord_[8];
};

}  // namespace

void WriteLattice(const ByteImage& image, const ImageLayout& layout, CStdioFile& desFile) {
  const std::uint64_t words = DenseWordCount(image, layout);
  // The radix 3 is hexadecimal.
  const std::string header = "#Format=Hex\r\n#Depth=" + std::to_string(words) + "\r\n#Width=" +
                             std::to_string(8 * layout.wordBytes) + "\r\n#AddrRadix=3\r\n#DataRadix=3\r\n#Data\r\n";
  desFile.WriteString(header);
  LatticeWriter writer(desFile, layout);
  SendAllWords(image, layout, words, writer);
}
