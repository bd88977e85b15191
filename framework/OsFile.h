#pragma once
// The one place that talks to the operating system about files. Every
// failure becomes a CFileException naming the file.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <string>
#include <string_view>

#include "framework/FileException.h"
#include "framework/String.h"

class OsFile {
 public:
  OsFile() = default;
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;
  ~OsFile();  // closes, ignoring any error

  // Opens an existing file for reading, for exclusive access: while it is open
  // no other program can open it, and a file another program holds open
  // cannot be opened. Throws CFileException (fileNotFound, accessDenied,
  // isDirectory, sharingViolation, pathTooLong, generic).
  static OsFile OpenToRead(const CString& path);

  // Creates a file for writing, replacing (emptying) one of that name, for
  // exclusive access as above. An existing file that cannot be had exclusively
  // is left untouched. Throws CFileException.
  static OsFile CreateToWrite(const CString& path);

  // Creates a new, empty file beside path, for exclusive access, that takes
  // the place of path in one step when Close succeeds. Until then a file at
  // path is untouched; released without Close, or when the process is ended
  // by a signal (Ctrl+C, a closed console), the new file is removed. It has
  // the mode, and where the caller may set them the owner and group, of the
  // file it replaces, and a name within the system's limit for a name. A
  // link at path leads to the file replaced; a device or a pipe at path is
  // opened as CreateToWrite opens it and written as it is; a path that names
  // one of the process's open descriptors (/dev/stdout, /dev/fd/N, or the
  // file standard output or standard error has open) is written through that
  // descriptor, where it stands. Errors, those of Close too, name path.
  // Throws CFileException (isDirectory when path names a folder,
  // danglingLink, linkLoop, the causes of CreateToWrite).
  static OsFile CreateReplacement(const CString& path);

  // CreateReplacement of a path it replaces; a path it would write where it
  // stands (a device, a pipe, an open descriptor) is left alone, and the
  // file returned is not open. Throws as CreateReplacement.
  static OsFile CreateReplacementOnly(const CString& path);

  // The process's standard input and output, named by label in file errors.
  // They are not closed with the object.
  static OsFile StandardInput(const CString& label);
  static OsFile StandardOutput(const CString& label);

  // Files in memory, for tests and fuzzing: reading the bytes given (which
  // must outlive the object), or writing at the end of into. They behave as
  // files do, with the label as their name; IsFileAt is always false.
  static OsFile ReadingMemory(std::string_view bytes, const CString& label);
  static OsFile WritingMemory(std::string& into, const CString& label);

  // A folder of files in memory, by path, for tests and fuzzing. While one is
  // in use, OpenToRead and CreateReplacement take their files from it and not
  // from the file system: a path it lacks is not found (fileNotFound), a
  // replacement takes its path's place in it when closed and is dropped when
  // released without Close, a write past maxFileBytes fails as on a full
  // disk (diskFull), a path with a name longer than a file system takes
  // fails as there (pathTooLong), and IsFileAt holds for the path a file was
  // opened by.
  // StandardOutput writes into standardOutput, held to maxFileBytes as well.
  // nullptr: the file system again.
  // Its files are found by hashing the path: a run with many outputs of long
  // names that share most of their length (a file a lane) compares less.
  struct MemoryFolder {
    std::unordered_map<CString, std::string> files;
    size_t maxFileBytes = SIZE_MAX;
    std::string standardOutput = {};
  };
  static void UseMemoryFolder(MemoryFolder* folder) { memoryFolder_ = folder; }

  bool IsOpen() const { return handle_ != kNoHandle; }
  bool IsReplacement() const { return !replacementPath_.empty(); }
  const CString& Path() const { return path_; }

  // Reads up to size bytes; returns how many, 0 only at the end of the file.
  // Throws CFileException(generic).
  size_t Read(char* buffer, size_t size);

  // Writes all size bytes. Throws CFileException: diskFull when the disk is
  // full, writeFailed with the system's reason otherwise (a broken pipe, a
  // closed descriptor).
  void Write(const char* data, size_t size);

  // True when path names the very file this object has open, also through
  // a link or another spelling of the path; false when it names another file
  // or none. Never throws.
  bool IsFileAt(const CString& path) const;

  // Closes the file. Throws CFileException(diskFull) when the system reports
  // that written data could not be stored. A replacement then takes the
  // place of its path; when it cannot (sharingViolation: another program
  // holds the file at path open; the causes of CreateToWrite), it is removed
  // and the file at path stays as it was.
  void Close();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  OsFile(std::intptr_t handle, CString path, bool owned);
  void Release() noexcept;
  void CloseReplacement();
  // CreateReplacement; without writesInPlace, CreateReplacementOnly.
  static OsFile Replace(const CString& path, bool writesInPlace);

  // Names for a replacement of path, different for each attempt and each
  // process: path + ".tmp" + six letters and digits, path's last name
  // shortened where that would pass the longest name a file system takes.
  static CString ReplacementCandidate(const CString& path, unsigned attempt);
  static CString WithinNameLimit(const CString& path, size_t suffix);
  static constexpr size_t kMaxNameBytes = 255;
  static constexpr size_t kReplacementSuffixLength = 10;  // ".tmp" and six characters
  static constexpr unsigned kReplacementAttempts = 100;

  // Memory files: the bytes left to read, or the string written to.
  size_t ReadMemory(char* buffer, size_t size);
  void WriteMemory(const char* data, size_t size);
  static constexpr std::intptr_t kMemoryHandle = -2;
  std::string_view memoryToRead_;
  std::string* memoryToWrite_ = nullptr;

  // The memory folder's files: a replacement is written under a name of its
  // own (replacementPath_) until Close puts it at replacedPath_.
  static bool HasNameTooLong(const CString& path);
  static OsFile OpenInFolder(const CString& path);
  static OsFile ReplaceInFolder(const CString& path);
  static OsFile StandardOutputInFolder(const CString& label);
  void CloseMemory();
  void ReleaseMemory() noexcept;
  static inline MemoryFolder* memoryFolder_ = nullptr;
  bool inFolder_ = false;
  size_t memoryLimit_ = SIZE_MAX;  // the most bytes a memory file may hold

  std::intptr_t handle_ = kNoHandle;
  CString path_;
  bool owned_ = false;
  CString replacementPath_;  // a replacement: where it is written until Close; else empty
  CString replacedPath_;     // a replacement: the file it takes the place of
  // A replacement on a system that can set disk space aside for a file
  // before it is written: the bytes written, and those that may be set
  // aside from the start (the space past the end is given back when it
  // closes). Setting
  // it aside in large steps spares the file system its work for each page
  // of a file that grows a write at a time.
  std::uint64_t written_ = 0;
  std::uint64_t setAside_ = 0;
  bool setsAside_ = false;  // a replacement where the file system takes it, until it refuses once
  void SetAsideFor(size_t size) noexcept;
};
