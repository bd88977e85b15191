#pragma once
// Checks shared by the cases: a file's exact bytes, one message box's
// title, text and icon, and a program left idle with its dialog open.

#include <string>

#include "App.h"
#include "Files.h"
#include "Harness.h"

namespace e2e {

inline void ExpectFile(CaseContext& t, const std::wstring& path, const std::string& expected) {
  const auto bytes = ReadBytes(path);
  t.Check(bytes == expected, Utf8(path) + ": " + ShowBytes(bytes) + ", want " + ShowBytes(expected));
}

inline void ExpectNoFile(CaseContext& t, const std::wstring& path) {
  t.Check(!Exists(path), Utf8(path) + " was written");
}

// Waits for the next message, checks it and dismisses it with OK.
inline void ExpectMessage(CaseContext& t, App& app, const std::wstring& text, BoxIcon icon) {
  const MessageBoxSeen box = app.WaitForMessage();
  t.Check(box.text == text, "message " + Printable(box.text) + ", want " + Printable(text));
  t.Check(box.title == L"Wexal", "message title " + Printable(box.title));
  t.Check(box.icon == icon, "message icon " + std::string(NameOf(box.icon)) + ", want " + NameOf(icon));
  t.Check(box.owner == app.Dialog(), "message box is not owned by the main dialog");
  t.Check(box.buttonCount == 1 && box.hasOkButton, "message box buttons are not OK alone");
  Dismiss(box);
}

// Nothing else is shown and the dialog is open for the next batch.
inline void ExpectIdle(CaseContext& t, App& app) {
  t.Check(app.Process().IsRunning() && app.IsIdle(),
          "after the batch the dialog is not open and alone: " + app.WhatIsOpen());
}

inline const std::wstring kDone = L"转换完成！";
inline const std::wstring kBadFormatText = L"请选择正确格式的文件";
inline const std::wstring kNoMethod = L"请选择方法";
inline const std::wstring kTooManyFiles = L"选择的文件太多，请分批选择。";
inline const std::wstring kMethod1 = L"方法一";
inline const std::wstring kMethod2 = L"方法二";

}  // namespace e2e
