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

}  // namespace

void WriteBin(const ByteImage& image, const ImageLayout& layout, const ImageWriterOptions&,
              CStdioFile& desFile) {
  const std::uint64_t end = layout.offset + DenseWordCount(image, layout) * layout.wordBytes;
  std::uint64_t at = layout.offset;  // the next byte address to write
  image.ForEachRun([&](std::uint64_t start, const std::uint8_t* bytes, size_t size) {
    WriteFill(desFile, layout.fill, start - at);
    desFile.WriteString({reinterpret_cast<const char*>(bytes), size});
    at = start + size;
  });
  WriteFill(desFile, layout.fill, end - at);
}
