#pragma once
// The shared front of a record line: the format check, colon removal and the
// fields cut by fixed positions, and the data words. Written once for two
// sources of a line's text: a whole line in the read buffer (the common
// case, straight from memory) and a line read in pieces (a line longer than
// the buffer). Both give the same result for the same text.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/Convert.h"
#include "convert/HexField.h"
#include "framework/StdioFile.h"

// The message of a line that fails the format check.
inline constexpr std::u16string_view kFormatMessage = u"请选择正确格式的文件";

// Most data words a record can announce: a count field parses to at most 0xFF.
inline constexpr int kMaxWords = 0xFF / 2;

// The format check: a record line's first character is ':'. An empty line fails.
inline bool PassesFormatCheck(std::string_view oneLine) { return !oneLine.empty() && oneLine.front() == ':'; }

// The fields at the front of a line, each shorter than its width only when
// the line runs out.
struct RecordFields {
  std::string_view num;       // the byte count, 2 characters
  std::string_view address;   // the address, 4 characters
  std::string_view lastLine;  // the record type, 2 characters
  char storage[8];            // where a PiecewiseLine keeps them
};

inline char* Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Appends a short text to out: a field, or the checksum of a record (2
// characters in a well-formed record, copied as such).
inline char* AppendShort(char* out, std::string_view text) {
  if (text.size() == 2) {
    std::memcpy(out, text.data(), 2);
    return out + 2;
  }
  for (const char c : text) *out++ = c;
  return out;
}

// What TakeShortRest copies at most.
inline constexpr size_t kShortRest = 16;

// Writes the 4 characters at word swapped: characters 3, 4, 1, 2. As one
// 32-bit value that is a rotation by 16 bits, whatever the byte order.
inline void SwapWholeWord(const char* word, char* out) {
  std::uint32_t bits;
  std::memcpy(&bits, word, sizeof bits);
  bits = std::rotl(bits, 16);
  std::memcpy(out, &bits, sizeof bits);
}

// SwapWholeWord for the 8 characters at words, two words at once.
inline void SwapTwoWholeWords(const char* words, char* out) {
  constexpr std::uint64_t kLowHalves = 0x0000FFFF0000FFFFu;
  std::uint64_t bits;
  std::memcpy(&bits, words, sizeof bits);
  bits = ((bits >> 16) & kLowHalves) | ((bits & kLowHalves) << 16);
  std::memcpy(out, &bits, sizeof bits);
}

// SwapWholeWord for the 16 characters at words, four words at once.
inline void SwapFourWholeWords(const char* words, char* out) {
#if defined(__SSE2__)
  constexpr int kPairsSwapped = 0xB1;  // 16-bit lanes 1, 0, 3, 2
  const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bits, kPairsSwapped), kPairsSwapped);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), swapped);
#else
  SwapTwoWholeWords(words, out);
  SwapTwoWholeWords(words + 8, out + 8);
#endif
}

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
    for (; i + 4 <= whole; i += 4, p += 16) {  // the words of a 16-byte record in two steps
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

// Removes all leading colons, then cuts num, address and lastLine from the
// front of oneLine.
template <class Line>
inline void CutFields(Line& oneLine, RecordFields& fields) {
  oneLine.SkipColons();
  if (oneLine.CutWholeFields(fields)) return;
  fields.num = oneLine.Take(2, fields.storage);
  fields.address = oneLine.Take(4, fields.storage + 2);
  fields.lastLine = oneLine.Take(2, fields.storage + 6);
}

// The number of data words the parsed count announces: count / 2, none when
// that is zero or negative.
inline int WordCount(std::string_view num) {
  const std::int32_t words = ParseHexField(num) / 2;
  return words > 0 ? words : 0;
}

// Where one output line is built: straight in the output buffer when it has
// room for the longest line, else in a local array.
template <size_t kMaxSize>
class OutputLine {
 public:
  explicit OutputLine(CStdioFile& desFile) : desFile_(desFile), begin_(desFile.Reserve(kMaxSize)) {
    if (begin_ == nullptr) begin_ = local_;
  }
  char* Begin() const { return begin_; }
  // Takes [Begin(), end) into the output.
  void Write(const char* end) {
    if (begin_ == local_) {
      desFile_.WriteString({local_, static_cast<size_t>(end - local_)});
    } else {
      desFile_.Commit(end);
    }
  }

 private:
  CStdioFile& desFile_;
  char* begin_;
  char local_[kMaxSize];
};


// Reads sourceFile line by line and hands each line that passes the format
// check to convertRecord(oneLine), a WholeLine or a PiecewiseLine, until the
// input ends or convertRecord returns false. Returns the number of the line
// that failed the format check, if one did.
template <class ConvertRecord>
ConvertResult ForEachRecord(CStdioFile& sourceFile, ConvertRecord&& convertRecord) {
  for (;;) {
    std::string_view text;
    bool goesOn;
    if (sourceFile.ReadWholeLine(text)) {
      if (!PassesFormatCheck(text)) return {sourceFile.LineNumber()};
      WholeLine oneLine(text);
      goesOn = convertRecord(oneLine);
    } else {
      if (!sourceFile.ReadLine()) return {};
      if (!PassesFormatCheck(sourceFile.LineText())) return {sourceFile.LineNumber()};
      if (sourceFile.WholeLineText(text)) {
        WholeLine oneLine(text);
        goesOn = convertRecord(oneLine);
        sourceFile.Consume(text.size());
      } else {
        PiecewiseLine oneLine(sourceFile);
        goesOn = convertRecord(oneLine);
      }
    }
    if (!goesOn) return {};
  }
}
