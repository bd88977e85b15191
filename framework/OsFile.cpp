// What an open file is, the same on every system; opening, reading, writing
// and closing are in OsFile_posix.cpp and OsFile_win32.cpp.

#include "framework/OsFile.h"

#include <chrono>
#include <utility>

OsFile::OsFile(std::intptr_t handle, CString path, bool owned)
    : handle_(handle), path_(std::move(path)), owned_(owned) {}

OsFile::OsFile(OsFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)),
      owned_(other.owned_), replacementPath_(std::move(other.replacementPath_)),
      replacedPath_(std::move(other.replacedPath_)) {
  other.replacementPath_.clear();
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    owned_ = other.owned_;
    replacementPath_ = std::move(other.replacementPath_);
    replacedPath_ = std::move(other.replacedPath_);
    other.replacementPath_.clear();
  }
  return *this;
}

OsFile::~OsFile() { Release(); }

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
  CString name = path + u".tmp";
  for (int i = 0; i < 6; ++i, z /= 36) name += kLetters[z % 36];
  return name;
}
