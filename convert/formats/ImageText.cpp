#include "convert/formats/ImageText.h"

#include <cstring>

#include "convert/records/HexRuns.h"
#include "convert/words/OutputLine.h"
#include "framework/Cpu.h"

namespace {

// Writes count words, each followed by a space; returns the end.
char* FormatWordsThenSpacesPortable(const std::uint8_t* words, size_t count, unsigned wordBytes, char* out) {
  for (size_t i = 0; i < count; ++i) {
    out = FormatWord(words + i * wordBytes, wordBytes, out);
    *out++ = ' ';
  }
  return out;
}

// FormatLinesOfWords, a line at a time.
char* FormatLinesOfWordsPortable(const std::uint8_t* words, size_t lines, unsigned wordsPerLine, unsigned wordBytes,
                                 char* out) {
  for (size_t line = 0; line < lines; ++line) {
    out = AppendLineEnd(out);
    out = FormatSpacedWords(words + line * wordsPerLine * wordBytes, wordsPerLine, wordBytes, false, out);
  }
  return out;
}

#if defined(WEXAL_HAS_SSE2_KERNELS)

// FormatWordsThenSpacesPortable for 16-bit words, eight at a time: the
// digits of sixteen bytes in two registers, each word's four taken from
// there.
WEXAL_INLINE_SSE2 WEXAL_TARGET_SSE2 inline char* FormatEightWordsThenSpaces16Sse2(const std::uint8_t* words, char* out) {
  __m128i digits[2];
  HexDigitsOfBytesSse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), digits[0], digits[1]);
  for (const __m128i half : digits) {
    const std::uint32_t word[4] = {
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(half)),
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(half, 1))),
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(half, 2))),
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(half, 3))),
    };
    for (const std::uint32_t digitsOfWord : word) {
      std::memcpy(out, &digitsOfWord, 4);
      out[4] = ' ';
      out += 5;
    }
  }
  return out;
}

WEXAL_TARGET_SSE2 char* FormatWordsThenSpaces16Sse2(const std::uint8_t* words, size_t count, char* out) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) out = FormatEightWordsThenSpaces16Sse2(words + 2 * i, out);
  return FormatWordsThenSpacesPortable(words + 2 * i, count - i, 2, out);
}

// FormatLinesOfWords for lines of eight 16-bit words: each line's sixteen
// bytes in one step, its last space overwritten by the next line end.
WEXAL_TARGET_SSE2 char* FormatLinesOfEightWords16Sse2(const std::uint8_t* words, size_t lines, char* out) {
  for (size_t line = 0; line < lines; ++line) {
    out = AppendLineEnd(out);
    out = FormatEightWordsThenSpaces16Sse2(words + 16 * line, out) - 1;
  }
  return out;
}

#endif

}  // namespace

char* FormatSpacedWords(const std::uint8_t* words, size_t count, unsigned wordBytes, bool spaceFirst, char* out) {
  if (count == 0) return out;
  if (spaceFirst) *out++ = ' ';
  if (wordBytes == 2) {
    out = WEXAL_PICK_SSE2(FormatWordsThenSpaces16Sse2(words, count, out),
                          FormatWordsThenSpacesPortable(words, count, 2, out));
  } else {
    out = FormatWordsThenSpacesPortable(words, count, wordBytes, out);
  }
  return out - 1;  // the space after the last word is not part of it
}

char* FormatLinesOfWords(const std::uint8_t* words, size_t lines, unsigned wordsPerLine, unsigned wordBytes,
                         char* out) {
  if (wordBytes == 2 && wordsPerLine == 8) {
    return WEXAL_PICK_SSE2(FormatLinesOfEightWords16Sse2(words, lines, out),
                           FormatLinesOfWordsPortable(words, lines, wordsPerLine, wordBytes, out));
  }
  return FormatLinesOfWordsPortable(words, lines, wordsPerLine, wordBytes, out);
}
