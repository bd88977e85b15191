#pragma once
// Where one output line is built: straight in the output file's buffer when
// it has room for the longest line, else in a local array.

#include <cstddef>
#include <string_view>

#include "framework/StdioFile.h"

template <size_t kMaxSize>
class OutputLine {
 public:
  explicit OutputLine(CStdioFile& desFile) : desFile_(desFile), begin_(desFile.Reserve(kMaxSize)) {
    if (begin_ == nullptr) begin_ = local_;
  }
  OutputLine(const OutputLine&) = delete;
  OutputLine& operator=(const OutputLine&) = delete;

  char* Begin() const { return begin_; }

  // Takes [Begin(), end) into the output. Throws CFileException.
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

// Appends CR LF; returns the end.
inline char* AppendLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// Appends text; returns the end.
inline char* Append(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}
