// console-close COMMAND-LINE PATTERN: starts COMMAND-LINE, waits until a file
// matching PATTERN (FindFirstFileW's wildcards) appears, then ends it as
// Windows does when its console is closed: a thread of its own runs the
// process's console handlers with CTRL_CLOSE_EVENT (kernelbase's
// CtrlRoutine, where the system starts that thread), and the process has
// ended when they return. Exit status: the process's, or 255 when it could
// not be started, the file did not appear within a minute, or the process
// did not end within ten seconds of the signal.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kFailed = 255;

bool Appears(const wchar_t* pattern, HANDLE process) {
  for (int i = 0; i < 1200; ++i) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      return true;
    }
    if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) return false;  // ended before it appeared
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: console-close COMMAND-LINE PATTERN\n", stderr);
    return kFailed;
  }
  std::wstring commandLine = argv[1];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "console-close: cannot start the program (error %lu)\n", GetLastError());
    return kFailed;
  }
  CloseHandle(process.hThread);
  if (!Appears(argv[2], process.hProcess)) {
    std::fputs("console-close: the file did not appear\n", stderr);
    TerminateProcess(process.hProcess, kFailed);
    return kFailed;
  }
  const auto ctrlRoutine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  const HANDLE signal =
      ctrlRoutine == nullptr
          ? nullptr
          : CreateRemoteThread(process.hProcess, nullptr, 0, ctrlRoutine,
                               reinterpret_cast<void*>(static_cast<ULONG_PTR>(CTRL_CLOSE_EVENT)), 0, nullptr);
  if (signal == nullptr) {
    std::fprintf(stderr, "console-close: cannot signal the program (error %lu)\n", GetLastError());
    TerminateProcess(process.hProcess, kFailed);
    return kFailed;
  }
  CloseHandle(signal);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    std::fputs("console-close: still running 10 s after the close\n", stderr);
    TerminateProcess(process.hProcess, kFailed);
    return kFailed;
  }
  DWORD status = kFailed;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
