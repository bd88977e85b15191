#pragma once
// Writing one output line that is built in place: straight in the output
// file's buffer when it has room for the longest such line (always, but for
// the tiny buffers of tests), else in a local array.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/StdioFile.h"

// WriteBuiltLine when the buffer is too small: through a local array. It
// takes its own copy of build, so that the caller's stays in registers.
template <size_t kMaxSize, class Build>
[[gnu::noinline]] void WriteBuiltLineThroughArray(CStdioFile& desFile, Build build) {
  char line[kMaxSize];
  desFile.WriteString({line, static_cast<size_t>(build(line) - line)});
}

// Writes the line that build(out) writes at out, at most kMaxSize bytes;
// build returns the end of what it wrote. Throws CFileException.
template <size_t kMaxSize, class Build>
[[gnu::always_inline]] inline void WriteBuiltLine(CStdioFile& desFile, const Build& build) {
  if (char* const begin = desFile.Reserve(kMaxSize)) {
    desFile.Commit(build(begin));
  } else {
    WriteBuiltLineThroughArray<kMaxSize>(desFile, build);
  }
}

// Appends CR LF; returns the end.
inline char* AppendLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// Appends text; returns the end. Two characters (a field, a checksum) are
// the common case.
inline char* Append(char* out, std::string_view text) {
  if (text.size() == 2) {
    std::memcpy(out, text.data(), 2);
  } else if (!text.empty()) {
    std::memcpy(out, text.data(), text.size());
  }
  return out + text.size();
}
