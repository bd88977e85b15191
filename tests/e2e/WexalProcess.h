#pragma once
// One running Wexal.exe, started in a given current directory and always
// stopped by its own handle when the object goes.

#include <windows.h>

#include <string>

namespace e2e {

class WexalProcess {
 public:
  // Starts the program and waits (bounded) for its main dialog.
  WexalProcess(const std::wstring& exe, const std::wstring& currentDirectory);
  WexalProcess(const WexalProcess&) = delete;
  WexalProcess& operator=(const WexalProcess&) = delete;
  ~WexalProcess();  // terminates the process if it still runs

  DWORD Id() const { return info_.dwProcessId; }
  HWND Dialog() const { return dialog_; }

  // Waits (bounded) for the process to end by itself; returns whether it did.
  bool WaitForExit(DWORD timeoutMs);
  bool IsRunning() const;

  // The process's current directory, read from its process parameters.
  std::wstring CurrentDirectory() const;

 private:
  PROCESS_INFORMATION info_{};
  HWND dialog_ = nullptr;
};

}  // namespace e2e
