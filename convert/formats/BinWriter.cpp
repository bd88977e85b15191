#include "convert/formats/BinWriter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/image/ImageWords.h"

namespace {

// Writes count fill bytes.
void WriteFill(CStdioFile& desFile, std::uint8_t fill, std::uint64_t count) {
  char bytes[4096];
  std::memset(bytes, fill, sizeof bytes);
  for (std::uint64_t left = count; left > 0;) {
    const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(left, sizeof bytes));
    desFile.WriteString({bytes, piece});
    left -= piece;
  }
}

// The bytes from the offset on, the fill byte where no part has any.
class BinParts final : public ImagePartWriter {
 public:
  BinParts(const ImageLayout& layout, CStdioFile& desFile) : layout_(layout), desFile_(desFile), at_(layout.offset) {}

  void Take(const ByteImage& part) override {
    part.ForEachRun([this](std::uint64_t start, const std::uint8_t* bytes, size_t size) {
      WriteFill(desFile_, layout_.fill, start - at_);
      desFile_.WriteString({reinterpret_cast<const char*>(bytes), size});
      at_ = start + size;
    });
  }

  // Up to the depth, or the end of the last word with data.
  bool Finish(std::uint64_t end) override {
    WriteFill(desFile_, layout_.fill, layout_.offset + DenseWordCount(end, layout_) * layout_.wordBytes - at_);
    return true;
  }

 private:
  ImageLayout layout_;
  CStdioFile& desFile_;
  std::uint64_t at_;  // the next byte address to write
};

}  // namespace

void WriteBin(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
              CStdioFile& desFile) {
  BinParts parts(layout, desFile);
  parts.Take(image);
  parts.Finish(image.End());
}

std::unique_ptr<ImagePartWriter> BinPartWriter(const ImageLayout& layout, const ImageWriterOptions&, std::uint64_t,
                                               CStdioFile& desFile) {
  return std::make_unique<BinParts>(layout, desFile);
}
