#include "convert/formats/CoeWriter.h"

#include "convert/formats/ImageText.h"
#include "convert/image/ImageWords.h"
#include "convert/words/OutputLine.h"

namespace {

class CoeWriter final : public EachWordSink {
 public:
  CoeWriter(CStdioFile& desFile, const ImageLayout& layout) : EachWordSink(layout), desFile_(desFile) {}

  // Ends the vector.
  void Finish() { desFile_.WriteString(";\r\n"); }

 private:
  // ",", CR LF, a word.
  static constexpr size_t kMaxText = 1 + 2 + kMaxWordDigits;

  void WriteWord(const std::uint8_t* word) override {
    WriteBuiltLine<kMaxText>(desFile_, [&](char* out) {
      if (written_) *out++ = ',';
      return FormatWord(word, WordBytes(), AppendLineEnd(out));
    });
    written_ = true;
  }

  CStdioFile& desFile_;
  bool written_ = false;
};

}  // namespace

void WriteCoe(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
              CStdioFile& desFile) {
  desFile.WriteString("memory_initialization_radix=16;\r\nmemory_initialization_vector=");
  CoeWriter writer(desFile, layout);
  SendAllWords(image, layout, DenseWordCount(image, layout), writer);
  writer.Finish();
}
