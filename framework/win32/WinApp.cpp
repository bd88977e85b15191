#include "framework/win32/WinApp.h"

#include <vector>


namespace {

CWinApp* theOnlyApp = nullptr;

// The file name of the running executable without folder and extension.
CString NameOfExecutable() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return CString();
    if (length < path.size()) {
      CString name = FromWide(path.data(), length);
      const size_t slash = name.find_last_of(u"\\/");
      if (slash != CString::npos) name.erase(0, slash + 1);
      const size_t dot = name.rfind(u'.');
      if (dot != CString::npos) name.erase(dot);
      return name;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

CWinApp::CWinApp(const char16_t* appName) {
  if (appName != nullptr) m_appName = appName;
  theOnlyApp = this;
}

CWinApp::~CWinApp() {
  if (theOnlyApp == this) theOnlyApp = nullptr;
}

void CWinApp::SetInstance(HINSTANCE instance) {
  m_hInstance = instance;
  if (m_appName.empty()) m_appName = NameOfExecutable();
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

int CWinApp::Run() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

void CWinApp::SetRegistryKey(const char16_t* key) { m_registryKey = key != nullptr ? key : u""; }

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return theOnlyApp; }

HINSTANCE AfxGetInstanceHandle() {
  return theOnlyApp != nullptr ? theOnlyApp->m_hInstance : ::GetModuleHandleW(nullptr);
}

HWND AfxGetMainWindowHandle() {
  const HWND main = theOnlyApp != nullptr && theOnlyApp->m_pMainWnd != nullptr
                        ? theOnlyApp->m_pMainWnd->GetSafeHwnd()
                        : nullptr;
  return main != nullptr && ::IsWindow(main) ? main : nullptr;
}

const CString& AfxGetAppName() {
  static const CString none;
  return theOnlyApp != nullptr ? theOnlyApp->m_appName : none;
}

void AfxEnableControlContainer() {}

int AfxWinMain(HINSTANCE instance) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 1;
  app->SetInstance(instance);
  return app->InitInstance() ? app->Run() : app->ExitInstance();
}
