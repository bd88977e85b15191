#pragma once
// The application object. The program defines exactly one object of a class
// derived from CWinApp; it exists before the entry point runs. The entry point
// (wWinMain, AppMain.cpp) finds it, names it after the executable, installs
// calls InitInstance: FALSE ends the program at once
// (with ExitInstance's code), TRUE runs a message loop until WM_QUIT.

#include "framework/win32/Wnd.h"

class CWinApp : public CCmdTarget {
 public:
  // appName nullptr: the executable's file name without folder and extension.
  explicit CWinApp(const char16_t* appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up. The base does nothing and returns TRUE.
  virtual BOOL InitInstance();
  // Clean-up when the program ends; returns the exit code (0).
  virtual int ExitInstance();
  // The message loop, for an InitInstance that returns TRUE; returns the exit code.
  virtual int Run();

  // Icon resource id at the system's standard icon size, or nullptr.
  HICON LoadIcon(UINT id) const;

  // Names the registry key for the application's settings. The program keeps
  // no settings: the name is remembered, nothing is written to the registry.
  void SetRegistryKey(const char16_t* key);
  const CString& GetRegistryKey() const { return m_registryKey; }

  // The standard help command (ID_HELP). The program ships no help file, so
  // asking for help does nothing.
  void OnHelp();

  // Called by the entry point before InitInstance.
  void SetInstance(HINSTANCE instance);

  HINSTANCE m_hInstance = nullptr;
  CString m_appName;           // the title of every message box
  CWnd* m_pMainWnd = nullptr;  // the main window, while it exists

 private:
  CString m_registryKey;
};

// The application object, or nullptr if the program defines none.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The main window's handle while it is a window, or nullptr: the owner of the
// program's message boxes and file dialogs, and of its dialogs but the main one.
HWND AfxGetMainWindowHandle();
const CString& AfxGetAppName();

// Hosting of ActiveX controls. No dialog of this class library holds one, so
// there is nothing to prepare.
void AfxEnableControlContainer();

// The entry point's work: returns the process exit code.
int AfxWinMain(HINSTANCE instance);
