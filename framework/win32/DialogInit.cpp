#include "framework/win32/DialogInit.h"

#include <cstring>
#include <vector>

namespace {

template <typename T>
T ReadAt(const BYTE* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

void AddComboString(HWND dialog, int controlId, const BYTE* data, size_t length) {
  std::vector<wchar_t> text(length / sizeof(wchar_t) + 1, L'\0');
  std::memcpy(text.data(), data, length / sizeof(wchar_t) * sizeof(wchar_t));
  ::SendDlgItemMessageW(dialog, controlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.data()));
}

}  // namespace

bool ExecuteDialogInit(HWND dialog, HINSTANCE instance, UINT templateId) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(templateId),
                                MAKEINTRESOURCEW(kDialogInitResourceType));
  if (found == nullptr) return true;
  HGLOBAL loaded = ::LoadResource(instance, found);
  const auto* data = static_cast<const BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  if (data == nullptr) return false;
  const size_t size = ::SizeofResource(instance, found);

  constexpr size_t kHeaderSize = 2 + 2 + 4;
  size_t offset = 0;
  while (offset + 2 <= size) {
    const WORD controlId = ReadAt<WORD>(data, offset);
    if (controlId == 0) return true;
    if (size - offset < kHeaderSize) return false;
    const WORD message = ReadAt<WORD>(data, offset + 2);
    const DWORD length = ReadAt<DWORD>(data, offset + 4);
    offset += kHeaderSize;
    if (length > size - offset) return false;
    if (message == CB_ADDSTRING) AddComboString(dialog, controlId, data + offset, length);
    offset += length;
  }
  return offset == size;
}
