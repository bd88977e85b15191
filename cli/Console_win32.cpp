/*
 * Both streams go through one function that picks the encoding by the kind of handle; a set
 * capture string takes standard error's text before any handle is looked up.
 */
#include <windows.h>

#include <string>

#include "cli/Console.h"
#include "framework/String.h"

namespace {

CString* standardErrorCapture = nullptr;

void WriteAll(DWORD which, std::u16string_view text) {
  const HANDLE handle = GetStdHandle(which);
  // Null means the process has no such stream; the text is then dropped.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  // This call fails for a file or pipe, so its success marks a console; mode itself is unused.
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = Utf8FromUtf16(text);
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void WriteStandardOutput(std::u16string_view text) { WriteAll(STD_OUTPUT_HANDLE, text); }

void WriteStandardError(std::u16string_view text) {
  if (standardErrorCapture != nullptr) {
    *standardErrorCapture += text;
    return;
  }
  WriteAll(STD_ERROR_HANDLE, text);
}

void CaptureStandardError(CString* capture) { standardErrorCapture = capture; }
