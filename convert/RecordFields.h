#pragma once
// The fields at the front of a record line, and short texts appended to an
// output line.

#include <cstddef>
#include <cstring>
#include <string_view>

// The fields at the front of a line, each shorter than its width only when
// the line runs out.
struct RecordFields {
  std::string_view num;       // the byte count, 2 characters
  std::string_view address;   // the address, 4 characters
  std::string_view lastLine;  // the record type, 2 characters
  char storage[8];            // where a PiecewiseLine keeps them
};

// Appends text to out; returns the end.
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
