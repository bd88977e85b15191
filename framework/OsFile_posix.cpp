// POSIX files. Paths are UTF-16 inside the program and UTF-8 bytes on disk
// (see Utf8FromUtf16, which gives back any byte string it was made from).
// Exclusive access is an advisory flock, honoured by other users of flock.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "framework/OsFile.h"

namespace {

using Cause = CFileException::Cause;

Cause CauseOfOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Cause::fileNotFound;
    case EACCES:
    case EPERM:
      return Cause::accessDenied;
    case EISDIR:
      return Cause::isDirectory;
    case ENAMETOOLONG:
      return Cause::pathTooLong;
    case EROFS:
      return Cause::readOnlyDisk;
    case ENOSPC:
    case EDQUOT:
      return Cause::diskFull;
    case ETXTBSY:
    case EWOULDBLOCK:
      return Cause::sharingViolation;
    default:
      return Cause::generic;
  }
}

[[noreturn]] void ThrowOpenError(const CString& path, int error) {
  throw CFileException(CauseOfOpenError(error), path, error);
}

// Takes the exclusive lock, or throws sharingViolation (closing fd) when
// another open file holds it. File systems without flock are let through.
void LockExclusive(int fd, const CString& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  const int error = errno;
  if (error == EWOULDBLOCK || error == EINTR) {
    ::close(fd);
    throw CFileException(Cause::sharingViolation, path, error);
  }
}

int OpenRetrying(const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

void OsFile::Release() noexcept {
  if (handle_ != kNoHandle && owned_) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
  if (!replacementPath_.empty()) ::unlink(Utf8FromUtf16(replacementPath_).c_str());
  replacementPath_.clear();
  replacedPath_.clear();
}

OsFile OsFile::OpenToRead(const CString& path) {
  const std::string name = Utf8FromUtf16(path);
  const int fd = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) ThrowOpenError(path, errno);
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw CFileException(Cause::isDirectory, path, EISDIR);
  }
  LockExclusive(fd, path);
  return OsFile(fd, path, true);
}

OsFile OsFile::CreateToWrite(const CString& path) {
  const std::string name = Utf8FromUtf16(path);
  // Not O_TRUNC: the file is emptied only once it is ours alone, so that a
  // file open elsewhere (our own input, reached by another name) stays intact.
  const int fd = OpenRetrying(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) ThrowOpenError(path, errno);
  LockExclusive(fd, path);
  // A file that is already empty (a new one) is not truncated: on ext4 that
  // would make its close wait for the written data to reach the disk.
  struct stat info {};
  const bool empty = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
  if (!empty && ftruncate(fd, 0) != 0) {
    const int error = errno;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
      ::close(fd);
      ThrowOpenError(path, error);
    }
  }
  return OsFile(fd, path, true);
}

OsFile OsFile::CreateReplacement(const CString& path) {
  const std::string name = Utf8FromUtf16(path);
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw CFileException(Cause::isDirectory, path, EISDIR);
    if (!S_ISREG(info.st_mode)) return CreateToWrite(path);  // a device or a pipe: written as it is
  }
  // Through links: the file they lead to is replaced, beside itself.
  CString replaced = path;
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    replaced = Utf16FromUtf8(real);
    std::free(real);
  }
  for (unsigned attempt = 0;; ++attempt) {
    CString candidate = ReplacementCandidate(replaced, attempt);
    // O_EXCL: a new file of our own, never one that is there already (nor
    // what a link of that name points to).
    const int fd = OpenRetrying(Utf8FromUtf16(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt + 1 < kReplacementAttempts) continue;
      ThrowOpenError(path, errno);
    }
    // No lock: no other program knows the new name yet.
    OsFile file(fd, path, true);
    file.replacementPath_ = std::move(candidate);
    file.replacedPath_ = std::move(replaced);
    return file;
  }
}

OsFile OsFile::StandardInput(const CString& label) { return OsFile(STDIN_FILENO, label, false); }

OsFile OsFile::StandardOutput(const CString& label) { return OsFile(STDOUT_FILENO, label, false); }

size_t OsFile::Read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw CFileException(Cause::generic, path_, errno);
  }
}

void OsFile::Write(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw CFileException(Cause::diskFull, path_, n < 0 ? errno : ENOSPC);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool OsFile::IsFileAt(const CString& path) const {
  struct stat open {};
  struct stat named {};
  if (handle_ == kNoHandle || ::fstat(static_cast<int>(handle_), &open) != 0) return false;
  if (::stat(Utf8FromUtf16(path).c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void OsFile::Close() {
  if (handle_ == kNoHandle) return;
  if (!replacementPath_.empty()) {
    CloseReplacement();
    return;
  }
  const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
  if (owned_ && ::close(fd) != 0 && errno != EINTR) {
    throw CFileException(Cause::diskFull, path_, errno);
  }
}

// Closes the new file, then puts it in the place of path_, unless another
// program holds the file there (flock, as our own opens take it): then, or on
// any failure, the new file goes and path_ stays as it was.
void OsFile::CloseReplacement() {
  const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    Release();
    throw CFileException(Cause::diskFull, path_, error);
  }
  const std::string name = Utf8FromUtf16(replacedPath_);
  const int held = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
    const int error = errno;
    ::close(held);
    Release();
    throw CFileException(Cause::sharingViolation, path_, error);
  }
  const int renamed = ::rename(Utf8FromUtf16(replacementPath_).c_str(), name.c_str());
  const int error = errno;
  if (held >= 0) ::close(held);
  if (renamed != 0) {
    Release();
    ThrowOpenError(path_, error);
  }
  replacementPath_.clear();
  replacedPath_.clear();
}
