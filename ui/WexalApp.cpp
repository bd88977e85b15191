#include "ui/WexalApp.h"

#include "framework/win32/Dialog.h"
#include "ui/WexalDlg.h"

BEGIN_MESSAGE_MAP(CWexalApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CWexalApp::CWexalApp() = default;

CWexalApp theApp;

BOOL CWexalApp::InitInstance() {
  // The common controls version 6 (the manifest asks for it) needs this to
  // register its window classes and visual styles.
  static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);
  INITCOMMONCONTROLSEX InitCtrls;
  InitCtrls.dwSize = sizeof(InitCtrls);
  InitCtrls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&InitCtrls);

  CWinApp::InitInstance();

  AfxEnableControlContainer();

  SetRegistryKey(u"应用程序向导生成的本地应用程序");

  CWexalDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;

  // The dialog has closed: end the program rather than start a message loop.
  return FALSE;
}
