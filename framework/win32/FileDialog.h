#pragma once
// The open and save file dialogs of the common dialog library, Explorer
// style. A selection is read back path by path:
//
//   for (POSITION pos = dlg.GetStartPosition(); pos != nullptr;)
//     CString path = dlg.GetNextPathName(pos);
//
// With OFN_ALLOWMULTISELECT a single selection gives its full path; several
// give the folder, a backslash and each name (a folder ending in a backslash,
// such as a drive root, gives a doubled one).

#include <vector>

#include "framework/win32/Wnd.h"

using POSITION = const wchar_t*;  // where the next name starts in the result; nullptr at the end

class CFileDialog {
 public:
  // bOpenFileDialog: TRUE open, FALSE save. defExt: appended to a typed name
  // without extension. fileName: the initial name. flags: OFN_ flags
  // (OFN_EXPLORER is always added). filter: "description|pattern|...|" with
  // "|" for the separating NULs. pParentWnd: the owner; nullptr for the
  // application's main window.
  explicit CFileDialog(BOOL bOpenFileDialog, const char16_t* defExt = nullptr,
                       const char16_t* fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       const char16_t* filter = nullptr, CWnd* pParentWnd = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // Shows the dialog modally. IDOK if the user confirmed a selection that fit
  // the buffer (m_ofn.nMaxFile characters at m_ofn.lpstrFile), else IDCANCEL.
  // Whatever the dialog does, nothing is written past that buffer (see
  // SelectionGuard.h).
  INT_PTR DoModal();

  // After DoModal returned IDCANCEL: true if the user confirmed a selection
  // that did not fit the buffer, false if the dialog was cancelled or failed.
  bool SelectionDidNotFit() const { return m_selectionDidNotFit; }

  POSITION GetStartPosition() const;
  // The path at pos; moves pos to the next one (nullptr after the last).
  CString GetNextPathName(POSITION& pos) const;

  // The dialog's settings. lpstrFile and nMaxFile may be replaced by a
  // caller's buffer before DoModal; the caller keeps it alive meanwhile.
  OPENFILENAMEW m_ofn;

 private:
  bool IsMultipleSelection() const;
  size_t LengthAt(const wchar_t* text) const;

  BOOL m_bOpenFileDialog;
  CWnd* m_pParentWnd;
  std::vector<wchar_t> m_defExt;
  std::vector<wchar_t> m_filter;
  std::vector<wchar_t> m_fileName;
  bool m_selectionDidNotFit = false;
};
