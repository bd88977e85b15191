#include "convert/ImageText.h"

#include <bit>
#include <cstring>

namespace {

template <unsigned kBytes>
char* FormatSpaced(const std::uint64_t* words, size_t count, bool spaceFirst, char* out) {
  size_t i = 0;
  if (!spaceFirst && count > 0) out = FormatWord(words[i++], kBytes, out);
  if constexpr (kBytes == 2 && std::endian::native == std::endian::little) {
    // A space and four digits as one 8-byte store; the three bytes after
    // them are written over by the next word (the caller's room allows it).
    for (; i < count; ++i, out += 5) {
      std::uint16_t high, low;
      std::memcpy(&high, kUpperHexPairs[words[i] >> 8 & 0xFF].data(), 2);
      std::memcpy(&low, kUpperHexPairs[words[i] & 0xFF].data(), 2);
      const std::uint64_t text = ' ' | std::uint64_t{high} << 8 | std::uint64_t{low} << 24;
      std::memcpy(out, &text, 8);
    }
  }
  for (; i < count; ++i) {
    *out++ = ' ';
    out = FormatWord(words[i], kBytes, out);
  }
  return out;
}

}  // namespace

char* FormatSpacedWords(const std::uint64_t* words, size_t count, unsigned wordBytes, bool spaceFirst, char* out) {
  switch (wordBytes) {
    case 1: return FormatSpaced<1>(words, count, spaceFirst, out);
    case 2: return FormatSpaced<2>(words, count, spaceFirst, out);
    case 4: return FormatSpaced<4>(words, count, spaceFirst, out);
    default: return FormatSpaced<8>(words, count, spaceFirst, out);
  }
}
