#pragma once
// A record's data words as the word forms write them: each word taken by
// position from the record's text and written with its bytes swapped; where
// the line runs out, a short word and then empty ones (WordSwap.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/records/Record.h"
#include "convert/words/WordSwap.h"

// The number of data words a count announces: count / 2, none when that is
// zero or negative.
inline size_t WordCount(std::int32_t count) { return count > 1 ? static_cast<size_t>(count / 2) : 0; }

// Writes the words whole data words at digits (4 x words characters), each
// after a space when spaced. Returns the end of what it wrote.
template <bool spaced>
[[gnu::always_inline]] inline char* WriteWholeDataWords(const char* digits, size_t words, char* out) {
  size_t i = 0;
  if constexpr (spaced) {
    for (; i + 4 <= words; i += 4, digits += 16, out += 20) {
      for (size_t k = 0; k < 4; ++k) {
        out[5 * k] = ' ';
        SwapWholeWord(digits + 4 * k, out + 5 * k + 1);
      }
    }
  } else {
    for (; i + 4 <= words; i += 4, digits += 16, out += 16) SwapFourWholeWords(digits, out);
  }
  for (; i < words; ++i, digits += 4) {
    if constexpr (spaced) *out++ = ' ';
    SwapWholeWord(digits, out);
    out += 4;
  }
  return out;
}

// Writes words data words from position at of text, each after a space when
// spaced. Returns the end of what it wrote.
template <bool spaced>
[[gnu::always_inline]] inline char* WriteDataWords(std::string_view text, size_t at, size_t words, char* out) {
  const char* p = text.data() + (at < text.size() ? at : text.size());
  const char* const end = text.data() + text.size();
  const size_t whole = std::min(words, static_cast<size_t>(end - p) / 4);
  out = WriteWholeDataWords<spaced>(p, whole, out);
  p += 4 * whole;
  for (size_t i = whole; i < words; ++i, p = end) {  // the line has run out
    if constexpr (spaced) *out++ = ' ';
    out = SwapWord({p, static_cast<size_t>(end - p)}, out);
  }
  return out;
}
