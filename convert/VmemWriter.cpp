#include "convert/VmemWriter.h"

#include "convert/ImageText.h"
#include "convert/ImageWords.h"
#include "convert/OutputLine.h"

namespace {

constexpr unsigned kLineBytes = 16;

class VmemWriter final : public WordSink {
 public:
  VmemWriter(CStdioFile& desFile, const ImageLayout& layout, int addressDigits)
      : desFile_(desFile), wordBytes_(layout.wordBytes), wordsPerLine_(kLineBytes / layout.wordBytes),
        addressDigits_(addressDigits) {}

  void Words(std::uint64_t first, const std::uint64_t* words, size_t count) override {
    for (size_t i = 0; i < count; ++i) WriteWord(first + i, words[i]);
  }
  void Gap(std::uint64_t, std::uint64_t) override {}

  // Ends the last line.
  void Finish() {
    if (lineWords_ > 0) desFile_.WriteLineEnd();
  }

 private:
  // A line end, "@", the address (both at most 16 digits), " ", a word.
  static constexpr size_t kMaxText = 2 + 1 + kMaxHex64 + 1 + kMaxWordDigits;

  void WriteWord(std::uint64_t word, std::uint64_t value) {
    OutputLine<kMaxText> text(desFile_);
    char* out = text.Begin();
    const bool runStarts = lineWords_ == 0 || word != next_;
    if (lineWords_ > 0 && (runStarts || lineWords_ == wordsPerLine_)) {
      out = AppendLineEnd(out);
      lineWords_ = 0;
    }
    if (runStarts) {
      *out++ = '@';
      out = FormatHexAtLeast(word, addressDigits_, out);
    }
    if (runStarts || lineWords_ > 0) *out++ = ' ';
    out = FormatWord(value, wordBytes_, out);
    text.Write(out);
    ++lineWords_;
    next_ = word + 1;
  }

  CStdioFile& desFile_;
  unsigned wordBytes_;
  unsigned wordsPerLine_;
  int addressDigits_;
  unsigned lineWords_ = 0;  // words on the line being written
  std::uint64_t next_ = 0;  // the word after the last one written
};

}  // namespace

void WriteVmem(const ByteImage& image, const ImageLayout& layout, CStdioFile& desFile) {
  const std::uint64_t words = WordsUpToLastData(image, layout);
  VmemWriter writer(desFile, layout, AddressDigits(words > 0 ? words - 1 : 0));
  SendDataWords(image, layout, writer);
  writer.Finish();
}
