#pragma once
// What the in-process cases share: a work folder of real files, a small
// input and its outputs, and the main dialog run under a script.

#include <functional>
#include <string>
#include <vector>

#include "Checks.h"
#include "Script.h"
#include "TestWindows.h"
#include "framework/win32/WinApp.h"
#include "tests/e2e/Files.h"
#include "ui/WexalDlg.h"

namespace uitest {

inline const std::wstring kMainCaption = L"Wexal";
inline const std::wstring kAboutCaption = L"关于 Wexal";

inline std::wstring AppName() {
  const CString& name = AfxGetAppName();
  return std::wstring(name.begin(), name.end());
}

// --- files -------------------------------------------------------------

inline std::wstring CurrentDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, path);
  return path;
}

// A fresh folder of this run, with a subfolder "start" to stand in and a
// subfolder "data" with the inputs.
struct WorkFolder {
  e2e::ScratchFolder root{TempFolder(), L"wexal-ui-test-" + std::to_wstring(::GetCurrentProcessId())};
  std::wstring start = root / L"start";
  std::wstring data = root / L"data";

  WorkFolder() {
    e2e::MakeFolder(start);
    e2e::MakeFolder(data);
  }

 private:
  static std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp, length > 0 && temp[length - 1] == L'\\' ? length - 1 : length);
  }
};

// Two records and the end-of-file record, and what each method makes of them.
inline const std::string kInput = ":0400100001020304E2\r\n:020000040000FA\r\n:00000001FF\r\n";
inline const std::string kMethod1Output = "@0008 0201 0403\r\n@0000 0000\r\n";
inline const std::string kMethod2Output = ":0400080002010403E2\r\n:020000040000FA\r\n:00000001FF\r\n";

// --- running the main dialog under a script -----------------------------

struct Session {
  Script script;
  HWND main = nullptr;

  // Waits for the main dialog; then main is its window.
  Session() {
    script.Then("the main dialog appears", [this] {
      main = FindDialog(kMainCaption);
      return main != nullptr && ::IsWindowEnabled(main);
    });
  }

  // Runs the dialog until it ends; returns its result.
  INT_PTR Run(Checks& checks) {
    CWexalDlg dlg;
    CWinApp* app = AfxGetApp();
    app->m_pMainWnd = &dlg;
    script.Start();
    const INT_PTR result = dlg.DoModal();
    script.Stop();
    app->m_pMainWnd = nullptr;
    if (script.Failed()) checks.Expect(false, script.Failure());
    else checks.Expect(script.Finished(), "the dialog ended before the script did");
    return result;
  }

  // A message box owned by the main dialog; its facts go to *facts.
  void ExpectMessageBox(MessageBoxFacts* facts) {
    script.Then("a message box appears", [this, facts] {
      HWND box = FindMessageBox(main);
      if (box == nullptr) return false;
      *facts = ReadMessageBox(box);
      PostClick(box, IDOK);
      return true;
    });
    script.Then("the message box closes", [this] { return FindMessageBox(main) == nullptr && ::IsWindowEnabled(main); });
  }

  // With WEXAL_UI_TEST_SHOTS set to a folder: writes NAME.ready there and
  // waits until NAME.go appears, so that a script can take a screenshot of
  // the screen as it is now. Without it: nothing.
  void Shot(const std::wstring& name) {
    wchar_t folder[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"WEXAL_UI_TEST_SHOTS", folder, MAX_PATH) == 0) return;
    const std::wstring base = std::wstring(folder) + L"\\" + name;
    script.Then("screenshot " + Utf8(name), [base, announced = false]() mutable {
      if (!announced) e2e::WriteBytes(base + L".ready", "");
      announced = true;
      return e2e::Exists(base + L".go");
    });
  }

  void End() {
    script.Then("Exit ends the dialog", [this] {
      PostClick(main, IDCANCEL);
      return true;
    });
  }
};

inline void CheckBox(Checks& checks, const MessageBoxFacts& box, HWND main, const std::wstring& text, BoxIcon icon,
              const std::string& what) {
  checks.ExpectText(box.text, text, what + ", text");
  checks.ExpectText(box.title, AppName(), what + ", title");
  checks.Expect(box.icon == icon, what + ", icon");
  checks.Expect(box.owner == main, what + ", owned by the main dialog");
}


}  // namespace uitest
