#include "convert/formats/VmemWriter.h"

#include <algorithm>

#include "convert/formats/ImageText.h"
#include "convert/image/ImageWords.h"
#include "convert/words/OutputLine.h"

namespace {

constexpr unsigned kLineBytes = 16;

// Takes the words as the image holds them, straight from it, and puts
// their bytes in order as it writes their digits: for 16-bit little-endian
// words in the line kernel itself where the processor runs one for that.
class VmemWriter final : public WordSink {
 public:
  VmemWriter(CStdioFile& desFile, const ImageLayout& layout, int addressDigits)
      : desFile_(desFile), layout_(layout), wordBytes_(layout.wordBytes), wordsPerLine_(kLineBytes / layout.wordBytes),
        addressDigits_(addressDigits) {}

  ByteOrder Order() const override { return ByteOrder::asHeld; }

  void Words(std::uint64_t first, const std::uint8_t* words, size_t count) override {
    for (size_t i = 0; i < count;) {
      const bool straightOn = lineWords_ == wordsPerLine_ && first + i == next_;
      const size_t wholeLines = straightOn ? (count - i) / wordsPerLine_ : 0;
      size_t written = wholeLines > 0 ? WriteWholeLines(words + i * wordBytes_, wholeLines) : 0;
      if (written == 0) written = WriteLinePart(first + i, words + i * wordBytes_, count - i);
      i += written;
    }
  }
  void Gap(std::uint64_t, std::uint64_t) override {}

  // Ends the last line.
  void Finish() {
    if (lineWords_ > 0) desFile_.WriteLineEnd();
  }

 private:
  // A line end, "@", the address (at most 16 digits), then a space and a
  // word for each word of a line.
  static constexpr size_t kMaxText = 2 + 1 + kMaxHex64 + kLineBytes * (1 + 2) + kSpacedWordsSlack;

  // Writes words from word first on, as many as the line takes (a new line
  // when the line is full or first does not follow the last word written);
  // returns how many.
  size_t WriteLinePart(std::uint64_t first, const std::uint8_t* words, size_t count) {
    const bool runStarts = lineWords_ == 0 || first != next_;
    const bool lineEnds = lineWords_ > 0 && (runStarts || lineWords_ == wordsPerLine_);
    const size_t take = std::min<size_t>(count, wordsPerLine_ - (lineEnds ? 0 : lineWords_));
    const bool spaceFirst = runStarts || (!lineEnds && lineWords_ > 0);
    std::uint8_t arranged[kLineBytes];
    ArrangeWords(layout_, words, take, arranged);
    WriteBuiltLine<kMaxText>(desFile_, [&](char* out) {
      if (lineEnds) out = AppendLineEnd(out);
      if (runStarts) {
        *out++ = '@';
        out = FormatHexAtLeast(first, addressDigits_, out);
      }
      return FormatSpacedWords(arranged, take, wordBytes_, spaceFirst, out);
    });
    lineWords_ = static_cast<unsigned>(take) + (lineEnds ? 0 : lineWords_);
    next_ = first + take;
    return take;
  }

  // Full lines of words straight on from a full line, many to one room in
  // the output buffer; returns how many words. None when the buffer is too
  // small for a batch (WriteLinePart then takes them).
  size_t WriteWholeLines(const std::uint8_t* words, size_t lines) {
    constexpr size_t kLinesPerBatch = 64;
    constexpr size_t kMaxLineText = 2 + kLineBytes * 3 + kSpacedWordsSlack;  // "xx " a byte at most
    const bool lowByteFirst = HoldsLowByteFirst16(layout_);
    size_t done = 0;
    while (done < lines) {
      const size_t batch = std::min(kLinesPerBatch, lines - done);
      char* out = desFile_.Reserve(batch * kMaxLineText);
      if (out == nullptr) break;
      const std::uint8_t* const batchWords = words + done * kLineBytes;
      char* const end = lowByteFirst ? FormatLinesOfEightWords16LowByteFirst(batchWords, batch, out) : nullptr;
      if (end != nullptr) {
        out = end;
      } else {
        std::uint8_t arranged[kLinesPerBatch * kLineBytes];
        ArrangeWords(layout_, batchWords, batch * wordsPerLine_, arranged);
        out = FormatLinesOfWords(arranged, batch, wordsPerLine_, wordBytes_, out);
      }
      desFile_.Commit(out);
      done += batch;
    }
    next_ += done * wordsPerLine_;
    return done * wordsPerLine_;
  }

  CStdioFile& desFile_;
  ImageLayout layout_;
  unsigned wordBytes_;
  unsigned wordsPerLine_;
  int addressDigits_;
  unsigned lineWords_ = 0;  // words on the line being written
  std::uint64_t next_ = 0;  // the word after the last one written
};

// The digits of every address: those of the last word of an image that
// ends at end.
int AddressDigitsUpTo(std::uint64_t end, const ImageLayout& layout) {
  const std::uint64_t words = WordsUpTo(end, layout);
  return AddressDigits(words > 0 ? words - 1 : 0);
}

class VmemParts final : public ImagePartWriter {
 public:
  VmemParts(const ImageLayout& layout, std::uint64_t expectedEnd, CStdioFile& desFile)
      : layout_(layout), digits_(AddressDigitsUpTo(expectedEnd, layout)), writer_(desFile, layout, digits_),
        words_(layout, writer_, false) {}

  void Take(const ByteImage& part) override { words_.Take(part); }

  bool Finish(std::uint64_t end) override {
    words_.Finish(0);
    writer_.Finish();
    return AddressDigitsUpTo(end, layout_) == digits_;
  }

 private:
  ImageLayout layout_;
  int digits_;
  VmemWriter writer_;
  WordStream words_;
};

}  // namespace

void WriteVmem(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
               CStdioFile& desFile) {
  VmemParts parts(layout, image.End(), desFile);
  parts.Take(image);
  parts.Finish(image.End());
}

std::unique_ptr<ImagePartWriter> VmemPartWriter(const ImageLayout& layout, const ImageWriterOptions&,
                                                std::uint64_t expectedEnd, CStdioFile& desFile) {
  return std::make_unique<VmemParts>(layout, expectedEnd, desFile);
}
