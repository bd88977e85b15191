#pragma once
// Real files for the cases: a scratch folder per case (removed with the
// object), byte-exact writing and reading, and paths of an exact length.

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

// A fresh, empty folder below base; removed with everything in it when the
// object goes.
class ScratchFolder {
 public:
  ScratchFolder(const std::wstring& base, const std::wstring& name);
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::wstring& Path() const { return path_; }
  // path_ + "\" + name
  std::wstring operator/(const std::wstring& name) const;

 private:
  std::wstring path_;
};

// Writes bytes exactly (no line-end translation); throws CaseAborted on failure.
void WriteBytes(const std::wstring& path, const std::string& bytes);
// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::wstring& path);
bool Exists(const std::wstring& path);
void MakeFolder(const std::wstring& path);
void RemoveTree(const std::wstring& path);

// A path below folder of exactly totalLength characters ending in fileName,
// made of nested folders that are created here.
std::wstring PathOfLength(const std::wstring& folder, size_t totalLength,
                          const std::wstring& fileName);

// Holds a file open with no sharing, as another program might.
class ExclusiveHold {
 public:
  explicit ExclusiveHold(const std::wstring& path);
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;
  ~ExclusiveHold();

 private:
  HANDLE handle_;
};

// Prints bytes for a report, escaping line ends.
std::string ShowBytes(const std::optional<std::string>& bytes);

}  // namespace e2e
