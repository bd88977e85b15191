/*
 * Writes the image as text in which a run of equal words takes a single line. WriteMif writes the
 * header, then SendAllWords feeds the sink with words and gaps in address order. The sink holds
 * one open range and writes it only when a different value arrives, so Finish has to write the
 * last one before the END line.
 */
#include "convert/formats/MifWriter.h"

#include <cstring>
#include <string>

#include "convert/formats/ImageText.h"
#include "convert/image/ImageWords.h"
#include "convert/words/OutputLine.h"

namespace {

class MifWriter final : public WordSink {
 public:
  MifWriter(CStdioFile& desFile, const ImageLayout& layout, int addressDigits)
      : desFile_(desFile), wordBytes_(layout.wordBytes), addressDigits_(addressDigits) {
    // All eight bytes are filled, so the fill word serves whatever the word width is.
    std::memset(fillWord_, layout.fill, sizeof fillWord_);
  }

  void Words(std::uint64_t first, const std::uint8_t* words, size_t count) override {
    // For 0201, 0000, 0000 from address 0: the first word opens a range, the second differs and so
    // writes "0000 : 0201;" and opens another, and the third only lengthens that to [0001..0002].
    for (size_t i = 0; i < count;) {
      if (rangeWords_ > 0) {
        // The words that go on with the range, by a compare of whole words.
        const size_t same = WordsOfRangeValue(words + i * wordBytes_, count - i);
        rangeWords_ += same;
        i += same;
        // The range took every word left; going on would hand Take a word beyond the end of the
        // array.
        if (i == count) break;
      }
      Take(first + i, 1, words + i * wordBytes_);
      ++i;
    }
  }
  // A gap goes through the same comparison as data, so it joins a neighbouring range whose words
  // equal the fill word.
  void Gap(std::uint64_t first, std::uint64_t count) override { Take(first, count, fillWord_); }

  // Writes the last range.
  void Finish() { WriteRange(); }

 private:
  // "[", two addresses and "..", "] : ", a word, ";", CR LF.
  static constexpr size_t kMaxText = 1 + 2 * kMaxHex64 + 2 + 4 + kMaxWordDigits + 1 + 2;

  // count words of the value word from word first on, right after the
  // ones before.
  void Take(std::uint64_t first, std::uint64_t count, const std::uint8_t* word) {
    // Only the value is compared, not the address, so calls must follow one another without holes.
    if (rangeWords_ > 0 && std::memcmp(word, rangeValue_, wordBytes_) == 0) {
      rangeWords_ += count;
      return;
    }
    WriteRange();
    rangeFirst_ = first;
    rangeWords_ = count;
    std::memcpy(rangeValue_, word, wordBytes_);
  }

  // How many of the count words at words, from the first on, hold the
  // range's value.
  size_t WordsOfRangeValue(const std::uint8_t* words, size_t count) const {
    // The type's size is also the step from word to word, so it must equal wordBytes_; the default
    // case steps by eight bytes.
    switch (wordBytes_) {
      case 1: return WordsOf<std::uint8_t>(words, count);
      case 2: return WordsOf<std::uint16_t>(words, count);
      case 4: return WordsOf<std::uint32_t>(words, count);
      default: return WordsOf<std::uint64_t>(words, count);
    }
  }

  template <class Word>
  size_t WordsOf(const std::uint8_t* words, size_t count) const {
    Word value;
    // Copied rather than cast, as the bytes need not be aligned for Word. Byte order doesn't
    // matter when testing for equality.
    std::memcpy(&value, rangeValue_, sizeof value);
    size_t same = 0;
    for (Word word; same < count; ++same) {
      std::memcpy(&word, words + same * sizeof word, sizeof word);
      if (word != value) break;
    }
    return same;
  }

  // Leaves rangeWords_ as it is: Take sets a new range straight after, and a second Finish would
  // write the last range again.
  void WriteRange() {
    if (rangeWords_ == 0) return;
    WriteBuiltLine<kMaxText>(desFile_, [this](char* out) {
      if (rangeWords_ == 1) {
        out = FormatHexAtLeast(rangeFirst_, addressDigits_, out);
      } else {
        *out++ = '[';
        out = FormatHexAtLeast(rangeFirst_, addressDigits_, out);
        out = Append(out, "..");
        // The end address is inclusive: 255 words from 0001 on end at 00FF.
        out = FormatHexAtLeast(rangeFirst_ + rangeWords_ - 1, addressDigits_, out);
        *out++ = ']';
      }
      out = Append(out, " : ");
      out = FormatWord(rangeValue_, wordBytes_, out);
      *out++ = ';';
      return AppendLineEnd(out);
    });
  }

  CStdioFile& desFile_;
  unsigned wordBytes_;
  int addressDigits_;
  std::uint8_t fillWord_[8];
  // The words of one value not yet written.
  std::uint64_t rangeFirst_ = 0;
  // 0 until the first word or gap arrives, which keeps WriteRange from writing an empty range.
  std::uint64_t rangeWords_ = 0;
  std::uint8_t rangeValue_[8] = {};
};

}  // namespace

void WriteMif(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
              CStdioFile& desFile) {
  const std::uint64_t words = DenseWordCount(image, layout);
  const std::string header = "WIDTH=" + std::to_string(8 * layout.wordBytes) + ";\r\nDEPTH=" + std::to_string(words) +
                             ";\r\nADDRESS_RADIX=HEX;\r\nDATA_RADIX=HEX;\r\nCONTENT BEGIN\r\n";
  desFile.WriteString(header);
  // The highest address sets the digits for all: 65537 words end at 10000, so each address gets
  // five. With no words, words - 1 would wrap round to the largest 64-bit value.
  MifWriter writer(desFile, layout, AddressDigits(words > 0 ? words - 1 : 0));
  SendAllWords(image, layout, words, writer);
  writer.Finish();
  desFile.WriteString("END;\r\n");
}
