#include "convert/formats/ImageText.h"

#include <cstring>

#include "convert/records/HexRuns.h"
#include "convert/words/OutputLine.h"
#include "framework/Cpu.h"

#if defined(WEXAL_HAS_SSE2_KERNELS) && defined(WEXAL_HAS_CRC32_INSTRUCTION)
#define WEXAL_HAS_SSSE3_LINES 1
#include <tmmintrin.h>
#endif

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

#if defined(WEXAL_HAS_SSSE3_LINES)

// FormatLinesOfEightWords16Sse2 with SSSE3's byte shuffle, which every
// processor with SSE4.2 has: each nibble's digit looked up by a shuffle of
// the sixteen digits, a line's 32 digits moved to their places among the
// spaces (word k's four digits at 5k, a space after each) by five more, the
// line written in three stores. kLowByteFirst: each word's two bytes come
// least significant first, the digits of its second byte taken first (the
// digit pairs of a word swapped in the shuffles' indexes).
template <bool kLowByteFirst>
WEXAL_TARGET_SSE42 char* FormatLinesOfEightWords16Ssse3(const std::uint8_t* words, size_t lines, char* out) {
  // A digit's index in first or last, its word's byte pair swapped if need be.
  constexpr auto at = [](int digit) { return static_cast<char>(digit < 0 || !kLowByteFirst ? digit : digit ^ 2); };
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m128i hexDigits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  // Characters 0 to 15 of the text: from the digits of words 0 to 3.
  const __m128i toFirst = _mm_setr_epi8(at(0), at(1), at(2), at(3), -1, at(4), at(5), at(6), at(7), -1, at(8), at(9),
                                        at(10), at(11), -1, at(12));
  const __m128i spacesFirst = _mm_setr_epi8(0, 0, 0, 0, ' ', 0, 0, 0, 0, ' ', 0, 0, 0, 0, ' ', 0);
  // 16 to 31: the rest of word 3, then from the digits of words 4 to 7.
  const __m128i toSecondFromFirst =
      _mm_setr_epi8(at(13), at(14), at(15), -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i toSecondFromLast =
      _mm_setr_epi8(-1, -1, -1, -1, at(0), at(1), at(2), at(3), -1, at(4), at(5), at(6), at(7), -1, at(8), at(9));
  const __m128i spacesSecond = _mm_setr_epi8(0, 0, 0, ' ', 0, 0, 0, 0, ' ', 0, 0, 0, 0, ' ', 0, 0);
  // 32 to 39, the last the space after the line.
  const __m128i toThird =
      _mm_setr_epi8(at(10), at(11), -1, at(12), at(13), at(14), at(15), -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i spacesThird = _mm_setr_epi8(0, 0, ' ', 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0, 0);
  for (size_t line = 0; line < lines; ++line, words += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    const __m128i high = _mm_shuffle_epi8(hexDigits, _mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibble));
    const __m128i low = _mm_shuffle_epi8(hexDigits, _mm_and_si128(bytes, lowNibble));
    const __m128i first = _mm_unpacklo_epi8(high, low);  // the digits of bytes 0 to 7
    const __m128i last = _mm_unpackhi_epi8(high, low);   // of bytes 8 to 15
    out = AppendLineEnd(out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(first, toFirst), spacesFirst));
    const __m128i second = _mm_or_si128(_mm_shuffle_epi8(first, toSecondFromFirst), _mm_shuffle_epi8(last, toSecondFromLast));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(second, spacesSecond));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_shuffle_epi8(last, toThird), spacesThird));
    out += 8 * 5 - 1;  // the space after the line is not part of it
  }
  return out;
}

#endif

// The kernel FormatLinesOfWords takes: the fastest the processor runs.
LineKernel FastestLineKernel() {
#if defined(WEXAL_HAS_SSSE3_LINES)
  if (CpuHasSse42()) return LineKernel::ssse3;
#endif
  return WEXAL_PICK_SSE2(LineKernel::sse2, LineKernel::portable);
}

}  // namespace

bool RunsLineKernel(LineKernel kernel) {
  switch (kernel) {
    case LineKernel::portable: return true;
    case LineKernel::sse2: return WEXAL_PICK_SSE2(true, false);
    case LineKernel::ssse3:
#if defined(WEXAL_HAS_SSSE3_LINES)
      return CpuHasSse42();
#else
      return false;
#endif
  }
  return false;
}

char* FormatLinesOfEightWords16(LineKernel kernel, const std::uint8_t* words, size_t lines, char* out) {
  switch (kernel) {
    case LineKernel::ssse3:
#if defined(WEXAL_HAS_SSSE3_LINES)
      return FormatLinesOfEightWords16Ssse3<false>(words, lines, out);
#else
      break;
#endif
    case LineKernel::sse2:
#if defined(WEXAL_HAS_SSE2_KERNELS)
      return FormatLinesOfEightWords16Sse2(words, lines, out);
#else
      break;
#endif
    case LineKernel::portable: break;
  }
  return FormatLinesOfWordsPortable(words, lines, 8, 2, out);
}

char* FormatLinesOfEightWords16LowByteFirst(const std::uint8_t* words, size_t lines, char* out) {
#if defined(WEXAL_HAS_SSSE3_LINES)
  static const bool runs = RunsLineKernel(LineKernel::ssse3);
  if (runs) return FormatLinesOfEightWords16Ssse3<true>(words, lines, out);
#else
  (void)words;
  (void)lines;
  (void)out;
#endif
  return nullptr;
}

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
    static const LineKernel kernel = FastestLineKernel();
    return FormatLinesOfEightWords16(kernel, words, lines, out);
  }
  return FormatLinesOfWordsPortable(words, lines, wordsPerLine, wordBytes, out);
}
