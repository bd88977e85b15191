#include "framework/win32/FileDialog.h"

#include <cstring>

#include "framework/win32/SelectionGuard.h"
#include "framework/win32/WinApp.h"

namespace {

std::vector<wchar_t> WideCopy(const char16_t* text) {
  std::vector<wchar_t> copy;
  for (; text != nullptr && *text != 0; ++text) copy.push_back(static_cast<wchar_t>(*text));
  copy.push_back(L'\0');
  return copy;
}

// "a|b||" becomes "a\0b\0\0" and a final NUL.
std::vector<wchar_t> FilterFromBars(const char16_t* filter) {
  std::vector<wchar_t> converted = WideCopy(filter);
  for (wchar_t& c : converted) {
    if (c == L'|') c = L'\0';
  }
  converted.push_back(L'\0');
  return converted;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const char16_t* defExt, const char16_t* fileName,
                         DWORD flags, const char16_t* filter, CWnd* pParentWnd)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd),
      m_defExt(WideCopy(defExt)), m_filter(FilterFromBars(filter)), m_fileName(MAX_PATH, L'\0') {
  const std::vector<wchar_t> initialName = WideCopy(fileName);
  std::memcpy(m_fileName.data(), initialName.data(),
              (initialName.size() < m_fileName.size() ? initialName.size() : m_fileName.size() - 1) *
                  sizeof(wchar_t));
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hInstance = AfxGetInstanceHandle();
  m_ofn.lpstrFilter = filter != nullptr ? m_filter.data() : nullptr;
  m_ofn.lpstrFile = m_fileName.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileName.size());
  m_ofn.lpstrDefExt = defExt != nullptr ? m_defExt.data() : nullptr;
  m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : AfxGetMainWindowHandle();
  SelectionGuard guard(m_ofn);
  const BOOL confirmed = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  m_selectionDidNotFit = guard.Finish(confirmed);
  return confirmed && !m_selectionDidNotFit ? IDOK : IDCANCEL;
}

size_t CFileDialog::LengthAt(const wchar_t* text) const {
  const wchar_t* end = m_ofn.lpstrFile + m_ofn.nMaxFile;
  const wchar_t* c = text;
  while (c < end && *c != L'\0') ++c;
  return static_cast<size_t>(c - text);
}

// Explorer style: the folder and the names are separate strings, so the
// character before the first name is a NUL; for one selection it is the
// backslash before the file's name.
bool CFileDialog::IsMultipleSelection() const {
  return (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0 && m_ofn.nFileOffset > 0 &&
         m_ofn.nFileOffset < m_ofn.nMaxFile && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == L'\0';
}

POSITION CFileDialog::GetStartPosition() const {
  if (m_ofn.lpstrFile == nullptr || m_ofn.nMaxFile == 0 || m_ofn.lpstrFile[0] == L'\0') return nullptr;
  return m_ofn.lpstrFile;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const wchar_t* buffer = m_ofn.lpstrFile;
  const wchar_t* end = buffer + m_ofn.nMaxFile;
  if (pos == nullptr) return CString();
  if (!IsMultipleSelection()) {
    pos = nullptr;
    return FromWide(buffer, LengthAt(buffer));
  }
  const size_t folderLength = LengthAt(buffer);
  const wchar_t* name = pos == buffer ? buffer + folderLength + 1 : pos;
  if (name >= end) {
    pos = nullptr;
    return CString();
  }
  const size_t nameLength = LengthAt(name);
  CString path = FromWide(buffer, folderLength);
  path += u'\\';
  path += FromWide(name, nameLength);
  const wchar_t* next = name + nameLength + 1;
  pos = next < end && *next != L'\0' ? next : nullptr;
  return path;
}
