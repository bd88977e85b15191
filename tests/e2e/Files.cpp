#include "Files.h"

#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

// Extended-length form, so that our own set-up is not bound by MAX_PATH.
std::wstring Long(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  return L"\\\\?\\" + path;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::wstring& base, const std::wstring& name)
    : path_(base + L"\\" + name) {
  RemoveTree(path_);
  MakeFolder(path_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::wstring ScratchFolder::operator/(const std::wstring& name) const {
  return path_ + L"\\" + name;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw CaseAborted{"cannot create " + Utf8(path)};
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != bytes.size()) throw CaseAborted{"cannot write " + Utf8(path)};
}

std::optional<std::string> ReadBytes(const std::wstring& path) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolder(const std::wstring& path) {
  if (!CreateDirectoryW(Long(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    throw CaseAborted{"cannot create folder " + Utf8(path)};
  }
}

void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(Long(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetFileAttributesW(Long(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Long(path).c_str());
    return;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Long(path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    std::vector<std::wstring> names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& name : names) RemoveTree(path + L"\\" + name);
  }
  RemoveDirectoryW(Long(path).c_str());
}

std::wstring PathOfLength(const std::wstring& folder, size_t totalLength,
                          const std::wstring& fileName) {
  std::wstring path = folder;
  const size_t fixed = 1 + fileName.size();  // "\" + fileName
  if (path.size() + fixed > totalLength) throw CaseAborted{"base folder too long for the path"};
  // Nested folders of at most 100 characters; each costs one more for its
  // backslash, and none is left with a single character to fill.
  size_t left = totalLength - fixed - path.size();
  if (left == 1) throw CaseAborted{"cannot make a path of that length"};
  char letter = 'a';
  while (left > 0) {
    const size_t take = left > 101 ? (left - 3 < 100 ? left - 3 : 100) : left - 1;
    path += L"\\" + std::wstring(take, static_cast<wchar_t>(letter++));
    MakeFolder(path);
    left -= take + 1;
  }
  return path + L"\\" + fileName;
}

ExclusiveHold::ExclusiveHold(const std::wstring& path)
    : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE) throw CaseAborted{"cannot hold " + Utf8(path)};
}

ExclusiveHold::~ExclusiveHold() { CloseHandle(handle_); }

std::string ShowBytes(const std::optional<std::string>& bytes) {
  if (!bytes) return "(no file)";
  std::string shown = "\"";
  for (const char c : *bytes) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else shown += c;
  }
  if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
  return shown + "\"";
}

}  // namespace e2e
