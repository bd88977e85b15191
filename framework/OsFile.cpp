// What an open file is, the same on every system; opening, reading, writing
// and closing are in OsFile_posix.cpp and OsFile_win32.cpp.

#include "framework/OsFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

OsFile::OsFile(std::intptr_t handle, CString path, bool owned)
    : handle_(handle), path_(std::move(path)), owned_(owned) {}

OsFile::OsFile(OsFile&& other) noexcept
    : memoryToRead_(other.memoryToRead_), memoryToWrite_(other.memoryToWrite_), inFolder_(other.inFolder_),
      memoryLimit_(other.memoryLimit_),
      handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)),
      owned_(other.owned_), replacementPath_(std::move(other.replacementPath_)),
      replacedPath_(std::move(other.replacedPath_)), written_(other.written_), setAside_(other.setAside_),
      setsAside_(other.setsAside_) {
  other.replacementPath_.clear();
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    Release();
    memoryToRead_ = other.memoryToRead_;
    memoryToWrite_ = other.memoryToWrite_;
    inFolder_ = other.inFolder_;
    memoryLimit_ = other.memoryLimit_;
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    owned_ = other.owned_;
    replacementPath_ = std::move(other.replacementPath_);
    replacedPath_ = std::move(other.replacedPath_);
    written_ = other.written_;
    setAside_ = other.setAside_;
    setsAside_ = other.setsAside_;
    other.replacementPath_.clear();
  }
  return *this;
}

OsFile::~OsFile() { Release(); }

OsFile OsFile::ReadingMemory(std::string_view bytes, const CString& label) {
  OsFile file(kMemoryHandle, label, false);
  file.memoryToRead_ = bytes;
  return file;
}

OsFile OsFile::WritingMemory(std::string& into, const CString& label) {
  OsFile file(kMemoryHandle, label, false);
  file.memoryToWrite_ = &into;
  return file;
}

// Whether a name in path is longer than a file system takes: more than
// kMaxNameBytes bytes of UTF-8 as the name goes to the system
// (Utf8FromUtf16). No unit of UTF-16 makes more than 3 bytes of it, so a
// name of at most a third of the limit in units is measured no further.
bool OsFile::HasNameTooLong(const CString& path) {
  const std::u16string_view names(path);
  for (size_t at = 0; at <= names.size();) {
    const size_t end = std::min(names.find_first_of(u"/\\", at), names.size());
    if (end - at > kMaxNameBytes / 3 && Utf8FromUtf16(names.substr(at, end - at)).size() > kMaxNameBytes) return true;
    at = end + 1;
  }
  return false;
}

OsFile OsFile::OpenInFolder(const CString& path) {
  if (HasNameTooLong(path)) throw CFileException(CFileException::Cause::pathTooLong, path);
  const auto file = memoryFolder_->files.find(path);
  if (file == memoryFolder_->files.end()) throw CFileException(CFileException::Cause::fileNotFound, path);
  OsFile opened = ReadingMemory(file->second, path);
  opened.inFolder_ = true;
  return opened;
}

OsFile OsFile::ReplaceInFolder(const CString& path) {
  if (HasNameTooLong(path)) throw CFileException(CFileException::Cause::pathTooLong, path);
  CString pending = path + u".tmp";
  OsFile opened = WritingMemory(memoryFolder_->files[pending] = std::string(), path);
  opened.inFolder_ = true;
  opened.memoryLimit_ = memoryFolder_->maxFileBytes;
  opened.replacementPath_ = std::move(pending);
  opened.replacedPath_ = path;
  return opened;
}

OsFile OsFile::StandardOutputInFolder(const CString& label) {
  OsFile opened = WritingMemory(memoryFolder_->standardOutput, label);
  opened.memoryLimit_ = memoryFolder_->maxFileBytes;
  return opened;
}

void OsFile::CloseMemory() {
  handle_ = kNoHandle;
  if (replacementPath_.empty() || memoryFolder_ == nullptr) return;
  // The pending file's node, under the name it replaces.
  auto pending = memoryFolder_->files.extract(replacementPath_);
  pending.key() = replacedPath_;
  const auto placed = memoryFolder_->files.insert(std::move(pending));
  if (!placed.inserted) placed.position->second = std::move(placed.node.mapped());
  replacementPath_.clear();
  replacedPath_.clear();
}

void OsFile::ReleaseMemory() noexcept {
  handle_ = kNoHandle;
  if (!replacementPath_.empty() && memoryFolder_ != nullptr) memoryFolder_->files.erase(replacementPath_);
  replacementPath_.clear();
  replacedPath_.clear();
}

void OsFile::WriteMemory(const char* data, size_t size) {
  if (size > memoryLimit_ - memoryToWrite_->size()) {
    throw CFileException(CFileException::Cause::diskFull, path_);
  }
  memoryToWrite_->append(data, size);
}

size_t OsFile::ReadMemory(char* buffer, size_t size) {
  const size_t n = std::min(size, memoryToRead_.size());
  std::memcpy(buffer, memoryToRead_.data(), n);
  memoryToRead_.remove_prefix(n);
  return n;
}

// path with its last name shortened, where it must be, so that suffix more
// characters still make a name of at most kMaxNameBytes bytes of UTF-8 (a
// limit that holds for UTF-16 units as well). A character is never cut in two.
CString OsFile::WithinNameLimit(const CString& path, size_t suffix) {
  const size_t nameAt = path.find_last_of(u"/\\") + 1;  // 0 when there is no folder
  // The UTF-8 bytes of the name up to the end of each of its characters (a
  // surrogate pair is one), measured once, so that a long name is cut in one
  // pass.
  const std::u16string_view name = std::u16string_view(path).substr(nameAt);
  std::vector<size_t> bytesUpTo(name.size() + 1, 0);
  for (size_t at = 0; at < name.size();) {
    const bool pair = name[at] >= 0xD800 && name[at] <= 0xDBFF && at + 1 < name.size() && name[at + 1] >= 0xDC00 &&
                      name[at + 1] <= 0xDFFF;
    const size_t units = pair ? 2 : 1;
    bytesUpTo[at + units] = bytesUpTo[at] + Utf8FromUtf16(name.substr(at, units)).size();
    at += units;
  }
  size_t kept = name.size();
  while (kept > 0 && bytesUpTo[kept] + suffix > kMaxNameBytes) {
    --kept;
    if (kept > 0 && name[kept - 1] >= 0xD800 && name[kept - 1] <= 0xDBFF) --kept;
  }
  return path.substr(0, nameAt + kept);
}

CString OsFile::ReplacementCandidate(const CString& path, unsigned attempt) {
  // splitmix64 of the clock, this call's stack and the attempt: two
  // processes, or two attempts, rarely meet; when they do, the exclusive
  // create of the caller refuses the name and the next attempt differs.
  const int onStack = 0;
  std::uint64_t z = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    reinterpret_cast<std::uintptr_t>(&onStack) ^ (std::uint64_t{attempt} << 48);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  constexpr char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
  CString name = WithinNameLimit(path, kReplacementSuffixLength) + u".tmp";
  for (int i = 0; i < 6; ++i, z /= 36) name += kLetters[z % 36];
  return name;
}
