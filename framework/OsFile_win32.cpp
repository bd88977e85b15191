// Windows files: CreateFileW with no sharing, so a file open here cannot be
// opened by another program and the reverse. Paths follow the classic limit
// of 259 characters.

#include <windows.h>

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

}  // namespace

void OsFile::Release() noexcept {
  if (handle_ != kNoHandle && owned_) CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

OsFile OsFile::OpenToRead(const CString& path) {
  if (IsDirectory(path)) throw CFileException(Cause::isDirectory, path);
  const HANDLE handle = OpenExclusive(path, GENERIC_READ, OPEN_EXISTING);
  return OsFile(reinterpret_cast<std::intptr_t>(handle), path, true);
}

OsFile OsFile::CreateToWrite(const CString& path) {
  const HANDLE handle = OpenExclusive(path, GENERIC_WRITE, CREATE_ALWAYS);
  return OsFile(reinterpret_cast<std::intptr_t>(handle), path, true);
}

OsFile OsFile::StandardInput(const CString& label) {
  return OsFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), label, false);
}

OsFile OsFile::StandardOutput(const CString& label) {
  return OsFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), label, false);
}

size_t OsFile::Read(char* buffer, size_t size) {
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
  while (size > 0) {
    const DWORD request = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), data, request, &written, nullptr) || written == 0) {
      throw CFileException(Cause::diskFull, path_, static_cast<long>(GetLastError()));
    }
    data += written;
    size -= written;
  }
}

void OsFile::Close() {
  if (handle_ == kNoHandle) return;
  const HANDLE handle = AsHandle(std::exchange(handle_, kNoHandle));
  if (owned_ && !CloseHandle(handle)) {
    throw CFileException(Cause::diskFull, path_, static_cast<long>(GetLastError()));
  }
}
