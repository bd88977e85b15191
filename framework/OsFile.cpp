// What an open file is, the same on every system; opening, reading, writing
// and closing are in OsFile_posix.cpp and OsFile_win32.cpp.

#include "framework/OsFile.h"

#include <utility>

OsFile::OsFile(std::intptr_t handle, CString path, bool owned)
    : handle_(handle), path_(std::move(path)), owned_(owned) {}

OsFile::OsFile(OsFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)),
      owned_(other.owned_) {}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    owned_ = other.owned_;
  }
  return *this;
}

OsFile::~OsFile() { Release(); }
