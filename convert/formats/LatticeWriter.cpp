/*
 * Writes the image as text, one hex word a line, after an optional header. WriteLattice works out
 * the word count, writes the header and has SendAllWords feed the sink, which writes a line for
 * each word it is given.
 */
#include "convert/formats/LatticeWriter.h"

#include <string>

#include "convert/formats/ImageText.h"
#include "convert/image/ImageWords.h"
#include "convert/words/OutputLine.h"

namespace {

class LatticeWriter final : public EachWordSink {
 public:
  LatticeWriter(CStdioFile& desFile, const ImageLayout& layout) : EachWordSink(layout), desFile_(desFile) {}

 private:
  // Room for the widest word, 16 digits for 8 bytes, plus CR LF.
  static constexpr size_t kMaxText = kMaxWordDigits + 2;

  void WriteWord(const std::uint8_t* word) override {
    WriteBuiltLine<kMaxText>(desFile_, [&](char* out) { return AppendLineEnd(FormatWord(word, WordBytes(), out)); });
  }

  CStdioFile& desFile_;
};

}  // namespace

void WriteLattice(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions& options,
                  CStdioFile& desFile) {
  // One count serves both the header's depth and the words sent, so the two agree.
  const std::uint64_t words = DenseWordCount(image, layout);
  // The radix 3 is hexadecimal.
  const std::string header = "#Format=Hex\r\n#Depth=" + std::to_string(words) + "\r\n#Width=" +
                             std::to_string(8 * layout.wordBytes) + "\r\n#AddrRadix=3\r\n#DataRadix=3\r\n#Data\r\n";
  if (options.header) desFile.WriteString(header);
  LatticeWriter writer(desFile, layout);
  SendAllWords(image, layout, words, writer);
}
