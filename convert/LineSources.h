#pragma once
// The two sources of a record line's text: a whole line in the read buffer
// (the common case, straight from memory) and a line read in pieces (a line
// longer than the buffer). Both give the same result for the same text.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "convert/HexField.h"
#include "convert/RecordFields.h"
#include "convert/WordSwap.h"
#include "framework/StdioFile.h"

// The rest of a line's text, all in memory.
class WholeLine {
 public:
  explicit WholeLine(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Removes the leading colons; the line starts with one.
  void SkipColons() {
    const char* p = p_ + 1;
    while (p != end_ && *p == ':') ++p;
    p_ = p;
  }

  // Cuts the three fields when the line holds all eight characters of them.
  bool CutWholeFields(RecordFields& fields);

  // The next n characters (fewer where the line ends). storage is unused.
  std::string_view Take(size_t n, char* /*storage*/) {
    const size_t size = std::min(n, static_cast<size_t>(end_ - p_));
    const std::string_view field(p_, size);
    p_ += size;
    return field;
  }

  // Writes the next count data words swapped, each after a space when
  // spaced. Returns the end of what it wrote.
  template <bool spaced>
  char* TakeSwappedWords(int count, char* out) {
    const char* p = p_;
    const auto wanted = static_cast<size_t>(count);
    const size_t whole = std::min(wanted, static_cast<size_t>(end_ - p) / 4);
    size_t i = 0;
    for (; i + 4 <= whole; i += 4, p += 16) {  // four words at a time
      if constexpr (spaced) {
        for (size_t k = 0; k < 4; ++k, out += 5) {
          out[0] = ' ';
          SwapWholeWord(p + 4 * k, out + 1);
        }
      } else {
        SwapFourWholeWords(p, out);
        out += 16;
      }
    }
    for (; i < whole; ++i, p += 4) {
      if constexpr (spaced) *out++ = ' ';
      SwapWholeWord(p, out);
      out += 4;
    }
    for (; i < wanted; ++i) {  // the line has run out: a short word, then empty ones
      if constexpr (spaced) *out++ = ' ';
      out += SwapWord({p, static_cast<size_t>(end_ - p)}, out);
      p = end_;
    }
    p_ = p;
    return out;
  }

  // Writes what is left of the line.
  void CopyRest(CStdioFile& desFile) const { desFile.WriteString({p_, static_cast<size_t>(end_ - p_)}); }

  // When what is left of the line is at most kShortRest characters (the
  // checksum of a record), copies it to out and returns the end of the copy;
  // otherwise nullptr, having copied nothing.
  char* TakeShortRest(char* out) {
    const auto size = static_cast<size_t>(end_ - p_);
    if (size > kShortRest) return nullptr;
    out = AppendShort(out, {p_, size});
    p_ = end_;
    return out;
  }

 private:
  const char* p_;
  const char* end_;
};

// The rest of a line's text, taken piece by piece from the file.
class PiecewiseLine {
 public:
  explicit PiecewiseLine(CStdioFile& sourceFile) : sourceFile_(sourceFile) {}

  // Removes the leading colons; the line starts with one.
  void SkipColons() { sourceFile_.SkipLeading(':'); }

  bool CutWholeFields(RecordFields&) { return false; }

  // The next n characters (fewer where the line ends), copied to storage.
  std::string_view Take(size_t n, char* storage) { return {storage, sourceFile_.ReadText(storage, n)}; }

  template <bool spaced>
  char* TakeSwappedWords(int count, char* out) {
    for (; count > 0; --count) {
      if constexpr (spaced) *out++ = ' ';
      char data[4];
      out += SwapWord(Take(sizeof data, data), out);
    }
    return out;
  }

  // A line in pieces has no short rest to hand.
  char* TakeShortRest(char*) { return nullptr; }

  // Writes what is left of the line, piece by piece.
  void CopyRest(CStdioFile& desFile) {
    for (std::string_view rest; !(rest = sourceFile_.LineText()).empty();) {
      desFile.WriteString(rest);
      sourceFile_.Consume(rest.size());
    }
  }

 private:
  CStdioFile& sourceFile_;
};

inline bool WholeLine::CutWholeFields(RecordFields& fields) {
  if (end_ - p_ < 8) return false;
  fields.num = {p_, 2};
  fields.address = {p_ + 2, 4};
  fields.lastLine = {p_ + 6, 2};
  p_ += 8;
  return true;
}
