#include "framework/win32/MessageBox.h"

#include "framework/win32/WinApp.h"

int AfxMessageBox(const CString& text, MessageIcon icon) {
  const UINT iconStyle = icon == MessageIcon::stop ? MB_ICONSTOP : MB_ICONEXCLAMATION;
  ::MessageBoxW(AfxGetMainWindowHandle(), Wide(text), Wide(AfxGetAppName()), MB_OK | iconStyle);
  return IDOK;
}
