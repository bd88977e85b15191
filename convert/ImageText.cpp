#include "convert/ImageText.h"

namespace {

template <unsigned kBytes>
char* FormatSpaced(const std::uint64_t* words, size_t count, bool spaceFirst, char* out) {
  for (size_t i = 0; i < count; ++i) {
    if (spaceFirst || i > 0) *out++ = ' ';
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
