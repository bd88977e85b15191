#pragma once
// What the text image formats share: a word as hex digits, the width of
// their word addresses.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "convert/records/HexDigits.h"

// The most digits a word has (64 bits).
inline constexpr size_t kMaxWordDigits = 16;

// Writes the wordBytes bytes (at most 8) of a word, most significant first
// (as ImageWords hands them), as upper-case hex digits; returns the end.
inline char* FormatWord(const std::uint8_t* word, unsigned wordBytes, char* out) {
  for (unsigned i = 0; i < wordBytes && i < kMaxWordDigits / 2; ++i) out = FormatHexByte(word[i], out);
  return out;
}

// Writes count words as FormatWord does, each after a space, except the
// first when spaceFirst is false; returns the end. Writes a space at the end
// it returns too (one byte beyond the text).
inline constexpr size_t kSpacedWordsSlack = 1;
char* FormatSpacedWords(const std::uint8_t* words, size_t count, unsigned wordBytes, bool spaceFirst, char* out);

// Writes lines lines of wordsPerLine words, each line after a line end (CR
// LF) and its words as FormatSpacedWords writes them; returns the end.
// Writes up to kSpacedWordsSlack bytes beyond it, as FormatSpacedWords does.
char* FormatLinesOfWords(const std::uint8_t* words, size_t lines, unsigned wordsPerLine, unsigned wordBytes,
                         char* out);

// The ways FormatLinesOfWords writes lines of eight 16-bit words, by what
// the processor runs; each writes the same text.
enum class LineKernel : std::uint8_t { portable, sse2, ssse3 };

// Whether this build, on this processor, runs kernel.
bool RunsLineKernel(LineKernel kernel);

// FormatLinesOfWords of lines of eight 16-bit words by kernel, which
// RunsLineKernel says runs here.
char* FormatLinesOfEightWords16(LineKernel kernel, const std::uint8_t* words, size_t lines, char* out);

// FormatLinesOfWords of lines of eight 16-bit words whose two bytes come
// least significant first (as a little-endian image holds them), when the
// processor runs a kernel that takes them so (SSSE3); else nullptr, nothing
// written, for the caller to put the bytes in order first.
char* FormatLinesOfEightWords16LowByteFirst(const std::uint8_t* words, size_t lines, char* out);

// The digits of every word address in an image whose highest word address
// is lastWord: as many as it needs, at least four.
inline int AddressDigits(std::uint64_t lastWord) { return std::max(4, HexDigitsOf(lastWord)); }
