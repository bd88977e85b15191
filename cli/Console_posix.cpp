/*
 * Standard output and standard error share one loop that writes UTF-8 straight to the descriptor,
 * unbuffered; a set capture string diverts standard error before any conversion.
 */
#include <unistd.h>

#include <string>

#include "cli/Console.h"
#include "framework/String.h"

namespace {

CString* standardErrorCapture = nullptr;

void WriteAll(int fd, std::u16string_view text) {
  const std::string bytes = Utf8FromUtf16(text);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // write(2) may take fewer bytes than offered, so p and left advance by n.
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;  // nowhere left to tell
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void WriteStandardOutput(std::u16string_view text) { WriteAll(STDOUT_FILENO, text); }

void WriteStandardError(std::u16string_view text) {
  if (standardErrorCapture != nullptr) {
    *standardErrorCapture += text;
    return;
  }
  WriteAll(STDERR_FILENO, text);
}

void CaptureStandardError(CString* capture) { standardErrorCapture = capture; }
