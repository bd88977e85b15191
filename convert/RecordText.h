#pragma once
// One record line held whole in a fixed buffer: the text after its leading
// colons, up to the longest record there can be. Fields are cut from it by
// position, as the plain methods cut them from the file, and a line longer
// than the buffer leaves its tail in the file for whoever wants it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/HexField.h"
#include "convert/RecordLine.h"
#include "framework/StdioFile.h"

// Positions of the fields in the text after the colon.
inline constexpr size_t kCountAt = 0;
inline constexpr size_t kAddressAt = 2;
inline constexpr size_t kTypeAt = 6;
inline constexpr size_t kDataAt = 8;

// Digits of the longest valid record: count, address, type, 255 data bytes,
// checksum.
inline constexpr size_t kMaxRecordDigits = kDataAt + 255 * 2 + 2;

struct RecordText {
  char text[kMaxRecordDigits];
  size_t size = 0;           // characters held in text
  bool longer = false;       // the line goes on after text; the rest is still in the file
  std::uint64_t colons = 0;  // leading colons removed before text

  // width characters from position, fewer (or none) where the text runs out.
  std::string_view Field(size_t position, size_t width) const {
    if (position >= size) return {text + size, 0};  // empty, but never null
    return {text + position, position + width <= size ? width : size - position};
  }
  // Everything held from position on.
  std::string_view From(size_t position) const { return Field(position, size); }

  // The 1-based column in the line of position in text.
  std::uint64_t Column(size_t position) const { return colons + position + 1; }
};

// Removes the current line's leading colons and reads what follows into
// record, up to kMaxRecordDigits characters. Allocates nothing. Throws
// CFileException.
void ReadRecordText(CStdioFile& sourceFile, RecordText& record);

// Writes the rest of the line from position: the text held from there, then
// the tail still in the file. Throws CFileException.
void CopyRecordRest(const RecordText& record, size_t position, CStdioFile& sourceFile,
                    CStdioFile& desFile);

// Writes count data words from kDataAt on, each byte-swapped and, when
// spaced, after a space; where the text runs out, a short word and then empty
// ones, as the plain methods write them. Returns the end of what it wrote.
template <bool spaced>
char* AppendSwappedWords(const RecordText& record, size_t count, char* out) {
  for (size_t i = 0, at = kDataAt; i < count; ++i, at += 4) {
    if constexpr (spaced) *out++ = ' ';
    if (at + 4 <= record.size) {
      SwapWholeWord(record.text + at, out);
      out += 4;
    } else {
      out += SwapWord(record.Field(at, 4), out);
    }
  }
  return out;
}
