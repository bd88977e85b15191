#include "framework/win32/DroppedFiles.h"

CDroppedFiles::~CDroppedFiles() {
  if (m_hDrop != nullptr) ::DragFinish(m_hDrop);
}

std::vector<CString> CDroppedFiles::GetPaths() const {
  std::vector<CString> paths;
  if (m_hDrop == nullptr) return paths;
  const UINT count = ::DragQueryFileW(m_hDrop, 0xFFFFFFFF, nullptr, 0);
  paths.reserve(count);
  std::vector<wchar_t> name;
  for (UINT i = 0; i < count; ++i) {
    // The length without the NUL; the buffer is made to fit each name.
    const UINT length = ::DragQueryFileW(m_hDrop, i, nullptr, 0);
    name.assign(static_cast<size_t>(length) + 1, L'\0');
    const UINT got = ::DragQueryFileW(m_hDrop, i, name.data(), length + 1);
    paths.push_back(FromWide(name.data(), got <= length ? got : length));
  }
  return paths;
}

bool IsFolder(const CString& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
