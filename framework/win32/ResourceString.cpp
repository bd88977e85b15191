#include "framework/win32/ResourceString.h"

#include "framework/win32/WinApp.h"

bool LoadResourceString(UINT id, CString& text) {
  const wchar_t* resource = nullptr;
  // With a buffer size of 0, LoadStringW hands out the resource's own text,
  // which is not NUL-terminated, and returns its length.
  const int length = ::LoadStringW(AfxGetInstanceHandle(), id, reinterpret_cast<LPWSTR>(&resource), 0);
  if (length <= 0 || resource == nullptr) {
    text.clear();
    return false;
  }
  text = FromWide(resource, static_cast<size_t>(length));
  return true;
}
