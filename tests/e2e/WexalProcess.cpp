/*
 * Starts the program, keeps its handles and main dialog, and ends it. The constructor returns only
 * once the dialog is visible, so the other methods can count on a started process. Waiting,
 * polling and termination all go through the process handle, which stays valid after the process
 * has ended, until the destructor closes it.
 */
#include "WexalProcess.h"

#include <winternl.h>

#include <cstdint>
#include <vector>

#include "Harness.h"
#include "Ui.h"

namespace e2e {

WexalProcess::WexalProcess(const std::wstring& exe, const std::wstring& currentDirectory) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  // CreateProcessW may write into its command line, so it gets a writable copy with its own
  // terminating null.
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      currentDirectory.c_str(), &startup, &info_)) {
    throw CaseAborted{"cannot start " + Utf8(exe) + " (error " + std::to_string(GetLastError()) +
                      ")"};
  }
  dialog_ = WaitForDialog(
      info_.dwProcessId, [](HWND window) { return TextOf(window) == L"Wexal"; },
      "main dialog \"Wexal\"");
}

WexalProcess::~WexalProcess() {
  if (IsRunning()) {
    TerminateProcess(info_.hProcess, 1);
    // TerminateProcess can return before the process is gone, so its end is awaited before the
    // handles are closed.
    WaitForSingleObject(info_.hProcess, kWaitMs);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool WexalProcess::WaitForExit(DWORD timeoutMs) {
  return WaitForSingleObject(info_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

bool WexalProcess::IsRunning() const {
  // A timeout of 0 only polls: the handle is signalled once the process has ended.
  return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

}  // namespace e2e

namespace e2e {

// The 32-bit layout: PEB.ProcessParameters at 0x10, and in it the current
// directory's UNICODE_STRING at 0x24.
std::wstring WexalProcess::CurrentDirectory() const {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG size = 0;
  if (NtQueryInformationProcess(info_.hProcess, ProcessBasicInformation, &basic, sizeof basic,
                                &size) != 0) {
    throw CaseAborted{"cannot query the process"};
  }
  const auto read = [&](std::uintptr_t at, void* into, size_t count) {
    SIZE_T got = 0;
    // A partial read counts as a failure, so callers never go on with half a value.
    if (!ReadProcessMemory(info_.hProcess, reinterpret_cast<LPCVOID>(at), into, count, &got) ||
        got != count) {
      throw CaseAborted{"cannot read the process's memory"};
    }
  };
  std::uint32_t parameters = 0;
  read(reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress) + 0x10, &parameters, sizeof parameters);
  // Fixed-width fields match a 32-bit UNICODE_STRING, in which the pointer takes 4 bytes.
  struct {
    std::uint16_t length;
    std::uint16_t maximum;
    std::uint32_t buffer;
  } directory{};
  read(std::uintptr_t{parameters} + 0x24, &directory, sizeof directory);
  // The length is in bytes, without a null: 12 bytes make 6 characters.
  std::wstring text(directory.length / 2, L'\0');
  if (!text.empty()) read(std::uintptr_t{directory.buffer}, text.data(), directory.length);
  return text;
}

}  // namespace e2e
