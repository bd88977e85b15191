#include "DialogUnits.h"

#include <cstring>
#include <vector>

#include "Harness.h"

namespace e2e {
namespace {

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The template's bytes with WS_VISIBLE taken off, so that nothing shows.
std::vector<BYTE> HiddenTemplate(const std::wstring& exe, int templateId) {
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) throw CaseAborted{"cannot load " + Utf8(exe) + " as data"};
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));
  std::vector<BYTE> bytes;
  if (found != nullptr) {
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    bytes.assign(data, data + SizeofResource(module, found));
  }
  FreeLibrary(module);
  if (bytes.size() < 16) throw CaseAborted{"no dialog template " + std::to_string(templateId)};
  const bool extended = bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
  const size_t at = extended ? 12 : 0;
  DWORD style = 0;
  std::memcpy(&style, bytes.data() + at, sizeof style);
  style &= ~static_cast<DWORD>(WS_VISIBLE);
  std::memcpy(bytes.data() + at, &style, sizeof style);
  return bytes;
}

}  // namespace

DialogUnits::DialogUnits(const std::wstring& exe, int templateId) {
  const std::vector<BYTE> bytes = HiddenTemplate(exe, templateId);
  dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                       reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                       QuietDialog, 0);
  if (dialog_ == nullptr) throw CaseAborted{"cannot create template " + std::to_string(templateId)};
}

DialogUnits::~DialogUnits() { DestroyWindow(dialog_); }

RECT DialogUnits::Map(int x, int y, int cx, int cy) const {
  RECT rect{x, y, x + cx, y + cy};
  MapDialogRect(dialog_, &rect);
  return rect;
}

}  // namespace e2e
