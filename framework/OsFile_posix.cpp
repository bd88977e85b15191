// POSIX files. Paths are UTF-16 inside the program and UTF-8 bytes on disk
// (see Utf8FromUtf16, which gives back any byte string it was made from).
// Exclusive access is an advisory flock, honoured by other users of flock.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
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
    case ELOOP:
      return Cause::linkLoop;
    default:
      return Cause::generic;
  }
}

[[noreturn]] void ThrowOpenError(const CString& path, int error) {
  throw CFileException(CauseOfOpenError(error), path, error);
}

// Takes the exclusive lock of a regular file, or throws sharingViolation
// (closing fd) when another open file holds it. File systems without flock
// are let through, and so are devices and pipes, which many programs write
// at once (/dev/null).
void LockExclusive(int fd, const CString& path) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  const int error = errno;
  if (error == EWOULDBLOCK || error == EINTR) {
    ::close(fd);
    throw CFileException(Cause::sharingViolation, path, error);
  }
}

// A failed write or close: a full disk, or else the system's own words for
// what went wrong (a broken pipe, a closed descriptor, an I/O error).
[[noreturn]] void ThrowWriteError(const CString& path, int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) throw CFileException(Cause::diskFull, path, error);
  throw CFileException(Cause::writeFailed, path, error, Utf16FromUtf8(std::strerror(error)));
}

int OpenRetrying(const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// --- Replacements ended by a signal -----------------------------------------

// The replacement being written, for the signal handler: its name in a static
// buffer (a handler may not allocate), valid while replacementActive is 1.
char replacementName[PATH_MAX + 1];
volatile sig_atomic_t replacementActive = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Removes the replacement, then lets the signal end the process as it would
// have: the handler is reset to the default as it runs (SA_RESETHAND), and
// the signal raised again is delivered when the handler returns.
extern "C" void RemoveReplacementAndEnd(int signal) {
  if (replacementActive) ::unlink(replacementName);
  ::raise(signal);
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// Once per process: a handler for each ending signal that the process does
// not ignore (an ignored one, as nohup leaves SIGHUP, stays ignored).
void HandleEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : kEndingSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveReplacementAndEnd;
    action.sa_mask = EndingSignals();
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigaction(signal, &action, nullptr);
  }
}

// Runs step with the ending signals held back, so that the handler sees the
// replacement's name and the file it names in step with each other.
template <class Step>
auto WithEndingSignalsHeld(Step step) {
  const sigset_t held = EndingSignals();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &held, &old);
  auto result = step();
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

// --- Outputs that are open descriptors -------------------------------------

// The descriptor that name spells out (/dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N), if it is open; else -1.
int DescriptorSpelledBy(std::string_view name) {
  int fd = -1;
  if (name == "/dev/stdin") {
    fd = STDIN_FILENO;
  } else if (name == "/dev/stdout") {
    fd = STDOUT_FILENO;
  } else if (name == "/dev/stderr") {
    fd = STDERR_FILENO;
  } else {
    for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
      if (!name.starts_with(folder)) continue;
      const std::string_view digits = name.substr(folder.size());
      if (digits.empty() || digits.size() > 9) return -1;
      fd = 0;
      for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        fd = fd * 10 + (c - '0');
      }
    }
  }
  return fd >= 0 && ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
}

// The open descriptor that name leads to: one it spells out, or standard
// output or standard error when name is the very file they have open; else -1.
int OpenDescriptorAt(const std::string& name) {
  const int spelled = DescriptorSpelledBy(name);
  if (spelled >= 0) return spelled;
  struct stat named {};
  if (::stat(name.c_str(), &named) != 0) return -1;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open {};
    if (::fstat(fd, &open) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino) return fd;
  }
  return -1;
}

// Refuses a path that is a link to nothing, or goes through a loop of links:
// writing through them would put a file where the caller did not look.
void RefuseBrokenLinks(const CString& path, const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) return;
  const int error = errno;
  if (error == ELOOP) throw CFileException(Cause::linkLoop, path, error);
  if (error == ENOENT && ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    throw CFileException(Cause::danglingLink, path, error);
  }
}

// Gives the new file fd the owner and group of the file it replaces where
// the caller may (the group alone, else neither), then its mode; the set-ID
// bits only when the owner is kept.
void TakeOwnerAndMode(int fd, const struct stat& replaced) {
  mode_t mode = replaced.st_mode & 07777;
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    mode &= 0777;
    if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
      // Ours, with our group: what a new file would have.
    }
  }
  if (::fchmod(fd, mode) != 0) {
    // The mode the file was made with (0600) stays: never wider than the old.
  }
}

// Whether setting space aside pays where the file descriptor fd lies: not in
// memory (tmpfs), where the space set aside is pages cleared only to be
// written again.
bool SetsAsideWhere(int fd) {
#if defined(__linux__)
  struct statfs where {};
  return ::fstatfs(fd, &where) == 0 && where.f_type != TMPFS_MAGIC;
#else
  (void)fd;
  return false;
#endif
}

}  // namespace

void OsFile::Release() noexcept {
  if (handle_ == kMemoryHandle) {
    ReleaseMemory();
    return;
  }
  if (handle_ != kNoHandle && owned_) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
  if (!replacementPath_.empty()) {
    WithEndingSignalsHeld([this] {
      replacementActive = 0;
      return ::unlink(Utf8FromUtf16(replacementPath_).c_str());
    });
  }
  replacementPath_.clear();
  replacedPath_.clear();
}

OsFile OsFile::OpenToRead(const CString& path) {
  if (memoryFolder_ != nullptr) return OpenInFolder(path);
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

OsFile OsFile::CreateReplacement(const CString& path) { return Replace(path, true); }

OsFile OsFile::CreateReplacementOnly(const CString& path) { return Replace(path, false); }

OsFile OsFile::Replace(const CString& path, bool writesInPlace) {
  if (memoryFolder_ != nullptr) return ReplaceInFolder(path);
  const std::string name = Utf8FromUtf16(path);
  if (const int fd = OpenDescriptorAt(name); fd >= 0) return writesInPlace ? OsFile(fd, path, false) : OsFile();
  RefuseBrokenLinks(path, name);
  struct stat info {};
  const bool exists = ::stat(name.c_str(), &info) == 0;
  if (exists) {
    if (S_ISDIR(info.st_mode)) throw CFileException(Cause::isDirectory, path, EISDIR);
    // A device or a pipe: written as it is.
    if (!S_ISREG(info.st_mode)) return writesInPlace ? CreateToWrite(path) : OsFile();
  }
  // Through links: the file they lead to is replaced, beside itself.
  CString replaced = path;
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    replaced = Utf16FromUtf8(real);
    std::free(real);
  }
  HandleEndingSignals();
  for (unsigned attempt = 0;; ++attempt) {
    CString candidate = ReplacementCandidate(replaced, attempt);
    const std::string candidateName = Utf8FromUtf16(candidate);
    if (candidateName.size() > PATH_MAX) throw CFileException(Cause::pathTooLong, path, ENAMETOOLONG);
    // O_EXCL: a new file of our own, never one that is there already (nor
    // what a link of that name points to). Only we may read it until it has
    // the old file's mode.
    const int fd = WithEndingSignalsHeld([&] {
      const int opened = OpenRetrying(candidateName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                      exists ? 0600 : 0666);
      if (opened >= 0) {
        std::memcpy(replacementName, candidateName.c_str(), candidateName.size() + 1);
        replacementActive = 1;
      }
      return opened;
    });
    if (fd < 0) {
      if (errno == EEXIST && attempt + 1 < kReplacementAttempts) continue;
      ThrowOpenError(path, errno);
    }
    if (exists) TakeOwnerAndMode(fd, info);
    // No lock: no other program knows the new name yet.
    OsFile file(fd, path, true);
    file.setsAside_ = SetsAsideWhere(fd);
    file.replacementPath_ = std::move(candidate);
    file.replacedPath_ = std::move(replaced);
    return file;
  }
}

OsFile OsFile::StandardInput(const CString& label) { return OsFile(STDIN_FILENO, label, false); }

OsFile OsFile::StandardOutput(const CString& label) {
  if (memoryFolder_ != nullptr) return StandardOutputInFolder(label);
  return OsFile(STDOUT_FILENO, label, false);
}

size_t OsFile::Read(char* buffer, size_t size) {
  if (handle_ == kMemoryHandle) return ReadMemory(buffer, size);
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw CFileException(Cause::generic, path_, errno);
  }
}

// On Linux: space set aside past the end of what is written (fallocate, the
// file's size unchanged), where the file system takes it: as much as the
// file holds already (the first write's size at first), at most 16 MiB a
// time, so that a small file takes no more than it needs. A refusal (a full
// disk, a file system without it) only ends the setting aside, the writes
// then fail or not as they would have; the step counts as set aside all the
// same, since a refused step may have taken part of it (ext4 keeps what it
// found before the disk ran out), and it is given back at the close.
void OsFile::SetAsideFor(size_t size) noexcept {
#if defined(__linux__)
  constexpr std::uint64_t kMaxStep = std::uint64_t{16} << 20;
  const std::uint64_t step = std::max<std::uint64_t>(size, std::min(kMaxStep, setAside_));
  const bool taken = ::fallocate(static_cast<int>(handle_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(setAside_),
                                 static_cast<off_t>(step)) == 0;
  setAside_ += step;
  if (taken) return;
#else
  (void)size;
#endif
  setsAside_ = false;
}

void OsFile::Write(const char* data, size_t size) {
  if (handle_ == kMemoryHandle) {
    WriteMemory(data, size);
    return;
  }
  if (!replacementPath_.empty()) {
    if (setsAside_ && written_ + size > setAside_) SetAsideFor(size);
    written_ += size;
  }
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowWriteError(path_, n < 0 ? errno : ENOSPC);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool OsFile::IsFileAt(const CString& path) const {
  if (handle_ == kMemoryHandle) return inFolder_ && path == path_;
  struct stat open {};
  struct stat named {};
  if (handle_ == kNoHandle || ::fstat(static_cast<int>(handle_), &open) != 0) {
    return false;
  }
  if (::stat(Utf8FromUtf16(path).c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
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
  const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
  if (owned_ && fd != kMemoryHandle && ::close(fd) != 0 && errno != EINTR) ThrowWriteError(path_, errno);
}

// Closes the new file, then puts it in the place of path_, unless another
// program holds the file there (flock, as our own opens take it): then, or on
// any failure, the new file goes and path_ stays as it was.
void OsFile::CloseReplacement() {
  const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
  // The space set aside past the end given back; the bytes written are
  // all there is.
  if (setAside_ > written_ && ::ftruncate(fd, static_cast<off_t>(written_)) != 0) {
    const int error = errno;
    ::close(fd);
    Release();
    ThrowWriteError(path_, error);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    Release();
    ThrowWriteError(path_, error);
  }
  const std::string name = Utf8FromUtf16(replacedPath_);
  const int held = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
    const int error = errno;
    ::close(held);
    Release();
    throw CFileException(Cause::sharingViolation, path_, error);
  }
  const int renamed = WithEndingSignalsHeld([&] {
    const int result = ::rename(Utf8FromUtf16(replacementPath_).c_str(), name.c_str());
    if (result == 0) replacementActive = 0;
    return result;
  });
  const int error = errno;
  if (held >= 0) ::close(held);
  if (renamed != 0) {
    Release();
    ThrowOpenError(path_, error);
  }
  replacementPath_.clear();
  replacedPath_.clear();
}
