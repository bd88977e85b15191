// wexal-convert: the command-line converter, for scripts and Makefiles.

#include <vector>

#include "cli/Batch.h"
#include "framework/String.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<CString> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return RunCommandLine(arguments);
}
#else
int main(int argc, char** argv) {
  std::vector<CString> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf16FromUtf8(argv[i]));
  return RunCommandLine(arguments);
}
#endif
