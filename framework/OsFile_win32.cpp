// Windows files: CreateFileW with no sharing, so a file open here cannot be
// opened by another program and the reverse. Paths follow the classic limit
// of 259 characters.

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "framework/OsFile.h"

namespace {

using Cause = CFileException::Cause;

constexpr size_t kMaxPathLength = MAX_PATH - 1;

const wchar_t* Wide(const CString& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsDirectory(const CString& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True when path names something that is there and is not a file on a disk.
bool IsDevice(const CString& path) {
  const HANDLE handle = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  return type != FILE_TYPE_DISK;
}

Cause CauseOfOpenError(DWORD error, const CString& path) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return Cause::fileNotFound;
    case ERROR_ACCESS_DENIED:
      return IsDirectory(path) ? Cause::isDirectory : Cause::accessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Cause::sharingViolation;
    case ERROR_FILENAME_EXCED_RANGE:
      return Cause::pathTooLong;
    case ERROR_WRITE_PROTECT:
      return Cause::readOnlyDisk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Cause::diskFull;
    default:
      return Cause::generic;
  }
}

HANDLE OpenExclusive(const CString& path, DWORD access, DWORD disposition) {
  if (path.size() > kMaxPathLength) throw CFileException(Cause::pathTooLong, path);
  const HANDLE handle = CreateFileW(Wide(path), access, 0, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    throw CFileException(CauseOfOpenError(error, path), path, static_cast<long>(error));
  }
  return handle;
}

// A failed write or close: a full disk, or else the system's own words for
// what went wrong (a broken pipe, a closed handle).
[[noreturn]] void ThrowWriteError(const CString& path, DWORD error) {
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == 0) {
    throw CFileException(Cause::diskFull, path, static_cast<long>(error));
  }
  wchar_t words[256] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      words, static_cast<DWORD>(std::size(words)), nullptr);
  CString reason(reinterpret_cast<const char16_t*>(words), length);
  while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u'.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = u"error " + Utf16FromUtf8(std::to_string(error));
  throw CFileException(Cause::writeFailed, path, static_cast<long>(error), reason);
}

// --- Replacements ended by Ctrl+C or a closed console -------------------------

// The replacement being written, for the console handler (which runs on a
// thread of its own): its name in a static buffer, valid while
// replacementActive is nonzero. The file is opened with FILE_SHARE_DELETE,
// so that the handler can have it deleted while it is still open.
wchar_t replacementName[MAX_PATH + 1];
volatile LONG replacementActive = 0;

BOOL WINAPI RemoveReplacementOnConsoleEnd(DWORD) {
  if (InterlockedCompareExchange(&replacementActive, 0, 0) != 0) DeleteFileW(replacementName);
  // Ended as Windows' default handler ends a program on Ctrl+C, Ctrl+Break,
  // a closed console, a logoff or a shutdown, with STATUS_CONTROL_C_EXIT
  // (Wine's own default would end it with 0, as if it had succeeded).
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void HandleConsoleEnd() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(RemoveReplacementOnConsoleEnd, TRUE);
}

void ForgetReplacement() { InterlockedExchange(&replacementActive, 0); }

}  // namespace

void OsFile::Release() noexcept {
  if (handle_ == kMemoryHandle) {
    ReleaseMemory();
    return;
  }
  if (handle_ != kNoHandle && owned_) CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
  if (!replacementPath_.empty()) {
    ForgetReplacement();
    DeleteFileW(Wide(replacementPath_));
  }
  replacementPath_.clear();
  replacedPath_.clear();
}

OsFile OsFile::OpenToRead(const CString& path) {
  if (memoryFolder_ != nullptr) return OpenInFolder(path);
  if (IsDirectory(path)) throw CFileException(Cause::isDirectory, path);
  const HANDLE handle = OpenExclusive(path, GENERIC_READ, OPEN_EXISTING);
  return OsFile(reinterpret_cast<std::intptr_t>(handle), path, true);
}

OsFile OsFile::CreateToWrite(const CString& path) {
  const HANDLE handle = OpenExclusive(path, GENERIC_WRITE, CREATE_ALWAYS);
  return OsFile(reinterpret_cast<std::intptr_t>(handle), path, true);
}

OsFile OsFile::CreateReplacement(const CString& path) { return Replace(path, true); }

OsFile OsFile::CreateReplacementOnly(const CString& path) { return Replace(path, false); }

OsFile OsFile::Replace(const CString& path, bool writesInPlace) {
  if (memoryFolder_ != nullptr) return ReplaceInFolder(path);
  if (IsDirectory(path)) throw CFileException(Cause::isDirectory, path);
  // NUL, CON, a pipe: written as it is.
  if (IsDevice(path)) return writesInPlace ? CreateToWrite(path) : OsFile();
  HandleConsoleEnd();
  // Within the classic limit, the name shortened where that is enough: every
  // path that can be opened can be replaced.
  const size_t nameAt = path.find_last_of(u"/\\") + 1;
  CString base = path;
  if (base.size() + kReplacementSuffixLength > kMaxPathLength &&
      nameAt + kReplacementSuffixLength < kMaxPathLength) {
    base.resize(kMaxPathLength - kReplacementSuffixLength);
    if (!base.empty() && base.back() >= 0xD800 && base.back() <= 0xDBFF) base.pop_back();
  }
  for (unsigned attempt = 0;; ++attempt) {
    CString candidate = ReplacementCandidate(base, attempt);
    if (candidate.size() > kMaxPathLength) throw CFileException(Cause::pathTooLong, path);
    // CREATE_NEW: a new file of our own, never one that is there already.
    const HANDLE handle = CreateFileW(Wide(candidate), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt + 1 < kReplacementAttempts) continue;
      throw CFileException(CauseOfOpenError(error, path), path, static_cast<long>(error));
    }
    std::copy(candidate.begin(), candidate.end(), replacementName);
    replacementName[candidate.size()] = L'\0';
    InterlockedExchange(&replacementActive, 1);
    OsFile file(reinterpret_cast<std::intptr_t>(handle), path, true);
    file.replacementPath_ = std::move(candidate);
    file.replacedPath_ = path;
    return file;
  }
}

OsFile OsFile::StandardInput(const CString& label) {
  return OsFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), label, false);
}

OsFile OsFile::StandardOutput(const CString& label) {
  if (memoryFolder_ != nullptr) return StandardOutputInFolder(label);
  return OsFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), label, false);
}

size_t OsFile::Read(char* buffer, size_t size) {
  if (handle_ == kMemoryHandle) return ReadMemory(buffer, size);
  const DWORD request = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), buffer, request, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    throw CFileException(Cause::generic, path_, static_cast<long>(error));
  }
  return got;
}

void OsFile::Write(const char* data, size_t size) {
  if (handle_ == kMemoryHandle) {
    WriteMemory(data, size);
    return;
  }
  while (size > 0) {
    const DWORD request = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), data, request, &written, nullptr)) ThrowWriteError(path_, GetLastError());
    if (written == 0) ThrowWriteError(path_, ERROR_DISK_FULL);
    data += written;
    size -= written;
  }
}

bool OsFile::IsFileAt(const CString& path) const {
  if (handle_ == kMemoryHandle) return inFolder_ && path == path_;
  BY_HANDLE_FILE_INFORMATION open{};
  if (handle_ == kNoHandle || !GetFileInformationByHandle(AsHandle(handle_), &open)) {
    return false;
  }
  // No access asked, so no sharing rule stands in the way, not even that of
  // our own exclusive handle.
  const HANDLE named = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION other{};
  const bool known = GetFileInformationByHandle(named, &other);
  CloseHandle(named);
  return known && open.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         open.nFileIndexHigh == other.nFileIndexHigh && open.nFileIndexLow == other.nFileIndexLow;
}

void OsFile::Close() {
  if (handle_ == kNoHandle) return;
  if (handle_ == kMemoryHandle) {
    CloseMemory();
    return;
  }
  if (!replacementPath_.empty()) {
    CloseReplacement();
    return;
  }
  const std::intptr_t handle = std::exchange(handle_, kNoHandle);
  if (owned_ && handle != kMemoryHandle && !CloseHandle(AsHandle(handle))) ThrowWriteError(path_, GetLastError());
}

// Closes the new file, then moves it over path_. A file there that another
// program holds open cannot be replaced (our opens share nothing): then, or
// on any failure, the new file goes and path_ stays as it was.
void OsFile::CloseReplacement() {
  const HANDLE handle = AsHandle(std::exchange(handle_, kNoHandle));
  if (!CloseHandle(handle)) {
    const DWORD error = GetLastError();
    Release();
    ThrowWriteError(path_, error);
  }
  if (!MoveFileExW(Wide(replacementPath_), Wide(replacedPath_), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    Release();
    throw CFileException(CauseOfOpenError(error, path_), path_, static_cast<long>(error));
  }
  ForgetReplacement();
  replacementPath_.clear();
  replacedPath_.clear();
}
