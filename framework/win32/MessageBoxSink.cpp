#include "framework/win32/MessageBoxSink.h"

#include "framework/win32/WinApp.h"

void MessageBoxSink::Show(const CString& text, MessageIcon icon) {
  const CWinApp* app = AfxGetApp();
  HWND owner = app != nullptr && app->m_pMainWnd != nullptr ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
  if (owner != nullptr && !::IsWindow(owner)) owner = nullptr;
  const UINT iconStyle = icon == MessageIcon::stop ? MB_ICONSTOP : MB_ICONEXCLAMATION;
  ::MessageBoxW(owner, Wide(text), Wide(AfxGetAppName()), MB_OK | iconStyle);
}
