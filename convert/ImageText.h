#pragma once
// What the text image formats share: a word as hex digits, the width of
// their word addresses, and one line of output built in place.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "convert/HexDigits.h"

// The most digits a word has (64 bits).
inline constexpr size_t kMaxWordDigits = 16;

// Writes word as 2 x wordBytes upper-case hex digits, the most significant
// first; returns the end.
inline char* FormatWord(std::uint64_t word, unsigned wordBytes, char* out) {
  for (unsigned i = wordBytes; i-- > 0;) out = FormatHexByte(static_cast<std::uint8_t>(word >> (8 * i)), out);
  return out;
}

// Writes count words as FormatWord does, each after a space, except the
// first when spaceFirst is false; returns the end. May write up to
// kSpacedWordsSlack bytes past the end.
inline constexpr size_t kSpacedWordsSlack = 3;
char* FormatSpacedWords(const std::uint64_t* words, size_t count, unsigned wordBytes, bool spaceFirst, char* out);

// The digits of every word address in an image whose highest word address
// is lastWord: as many as it needs, at least four.
inline int AddressDigits(std::uint64_t lastWord) { return std::max(4, HexDigitsOf(lastWord)); }
