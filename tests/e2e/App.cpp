#include "App.h"

#include "Harness.h"
#include "Ui.h"

namespace e2e {

App::App(const std::wstring& currentDirectory)
    : process_(CurrentSetting().wexalExe, currentDirectory),
      dialog_(process_.Dialog()),
      combo_(ChildById(dialog_, kComboMethod)),
      start_(ChildById(dialog_, IDOK)),
      exit_(ChildById(dialog_, IDCANCEL)) {
  if (combo_ == nullptr || start_ == nullptr || exit_ == nullptr) {
    throw CaseAborted{"main dialog lacks control 1002, 1 or 2"};
  }
}

void App::PickMethod(const std::wstring& method) {
  DWORD_PTR index = 0;
  SendMessageTimeoutW(combo_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(method.c_str()), SMTO_ABORTIFHUNG, kWaitMs, &index);
  if (static_cast<LRESULT>(index) == CB_ERR) throw CaseAborted{"no item " + Printable(method)};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(combo_, CB_SETCURSEL, index, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);
  if (MethodText() != method) throw CaseAborted{"picking did not show " + Printable(method)};
}

void App::SetMethodText(const std::wstring& text) { SetTextOf(combo_, text); }

std::wstring App::MethodText() const { return TextOf(combo_); }

void App::ClickStart() { PostClick(start_); }

HWND FileNameField(HWND fileDialog) {
  HWND field = ChildById(fileDialog, kFileNameCombo);
  if (field == nullptr) field = ChildById(fileDialog, kFileNameEdit);
  return field;
}

HWND App::WaitForFileDialog() {
  return WaitForDialog(
      process_.Id(),
      [&](HWND window) { return window != dialog_ && FileNameField(window) != nullptr; },
      "open-file dialog");
}

void App::ChooseFiles(HWND fileDialog, const std::wstring& folder, const std::wstring& names) {
  HWND field = FileNameField(fileDialog);
  if (!folder.empty()) {
    // Entering a folder and confirming opens it; the dialog stays.
    SetTextOf(field, folder);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(fileDialog, WM_COMMAND, IDOK, 0, SMTO_ABORTIFHUNG, kWaitMs, &result)) {
      throw CaseAborted{"open-file dialog did not answer"};
    }
    if (!IsWindow(fileDialog)) throw CaseAborted{"open-file dialog closed on a folder"};
  }
  SetTextOf(field, names);
  PostMessageW(fileDialog, WM_COMMAND, IDOK, 0);
}

void App::CancelFileDialog(HWND fileDialog) {
  PostMessageW(fileDialog, WM_COMMAND, IDCANCEL, 0);
  WaitUntilGone(fileDialog, "open-file dialog");
}

std::wstring QuotedNames(const std::vector<std::wstring>& names) {
  if (names.size() == 1) return names.front();
  std::wstring text;
  for (const std::wstring& name : names) {
    if (!text.empty()) text += L' ';
    text += L'"' + name + L'"';
  }
  return text;
}

HWND App::RunBatch(const std::wstring& folder, const std::vector<std::wstring>& names) {
  ClickStart();
  HWND fileDialog = WaitForFileDialog();
  ChooseFiles(fileDialog, folder, QuotedNames(names));
  return fileDialog;
}

MessageBoxSeen App::WaitForMessage() { return WaitForMessageBox(process_.Id(), dialog_); }

bool App::IsIdle() {
  Synchronise(dialog_);
  return OtherDialog(process_.Id(), dialog_) == nullptr && IsWindowEnabled(dialog_) &&
         IsWindow(dialog_);
}

std::string App::WhatIsOpen() {
  if (!process_.IsRunning()) return "the program has ended";
  HWND other = OtherDialog(process_.Id(), dialog_);
  if (other == nullptr) return IsWindowEnabled(dialog_) ? "nothing" : "the dialog is disabled";
  std::wstring texts = TextOf(other);
  for (HWND child : ChildWindows(other)) {
    const std::wstring text = TextOf(child);
    if (!text.empty() && ClassOf(child) == L"Static") texts += L" | " + text;
  }
  return "a dialog: " + Printable(texts);
}

}  // namespace e2e
