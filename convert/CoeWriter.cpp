#include "convert/CoeWriter.h"

#include <cstring>

#include "convert/ImageText.h"
#include "convert/ImageWords.h"
#include "convert/OutputLine.h"

namespace {

class CoeWriter final : public WordSink {
 public:
  CoeWriter(CStdioFile& desFile, const ImageLayout& layout)
      : desFile_(desFile), wordBytes_(layout.wordBytes) {
    std::memset(fillWord_, layout.fill, sizeof fillWord_);
  }

  void Words(std::uint64_t, const std::uint8_t* words, size_t count) override {
    for (size_t i = 0; i < count; ++i) WriteWord(words + i * wordBytes_);
  }
  void Gap(std::uint64_t, std::uint64_t count) override {
    for (std::uint64_t i = 0; i < count; ++i) WriteWord(fillWord_);
  }

  // Ends the vector.
  void Finish() { desFile_.WriteString(";\r\n"); }

 private:
  // ",", CR LF, a word.
  static constexpr size_t kMaxText = 1 + 2 + kMaxWordDigits;

  void WriteWord(const std::uint8_t* word) {
    WriteBuiltLine<kMaxText>(desFile_, [&](char* out) {
      if (written_) *out++ = ',';
      return FormatWord(word, wordBytes_, AppendLineEnd(out));
    });
    written_ = true;
  }

  CStdioFile& desFile_;
  unsigned wordBytes_;
  std::uint8_t fillWord_[8];
  bool written_ = false;
};

}  // namespace

void WriteCoe(const ByteImage& image, const ImageLayout& layout, CStdioFile& desFile) {
  desFile.WriteString("memory_initialization_radix=16;\r\nmemory_initialization_vector=");
  CoeWriter writer(desFile, layout);
  SendAllWords(image, layout, DenseWordCount(image, layout), writer);
  writer.Finish();
}
