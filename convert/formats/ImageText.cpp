#include "convert/formats/ImageText.h"

#include <cstring>

#include "convert/records/HexRuns.h"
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

#if defined(WEXAL_HAS_SSE2_KERNELS)

// FormatWordsThenSpacesPortable for 16-bit words, eight at a time: the
// digits of sixteen bytes in two registers, each word's four taken from
// there.
WEXAL_TARGET_SSE2 char* FormatWordsThenSpaces16Sse2(const std::uint8_t* words, size_t count, char* out) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i digits[2];
    HexDigitsOfBytesSse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 2 * i)), digits[0], digits[1]);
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
  }
  return FormatWordsThenSpacesPortable(words + 2 * i, count - i, 2, out);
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
