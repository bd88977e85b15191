#pragma once
// The program as a user sees it: its main dialog, the method box, Start,
// the open-file dialog and the messages that follow.

#include <windows.h>

#include <string>
#include <vector>

#include "MessageBoxes.h"
#include "WexalProcess.h"

namespace e2e {

constexpr int kComboMethod = 1002;
constexpr int kFileNameCombo = 0x47C;  // cmb13 of the open-file dialog
constexpr int kFileNameEdit = 0x480;   // edt1, in older templates
constexpr int kFilterCombo = 0x470;    // cmb1
constexpr int kReadOnlyCheck = 0x410;  // chx1

class App {
 public:
  // Starts Wexal.exe with the given current directory.
  explicit App(const std::wstring& currentDirectory);

  WexalProcess& Process() { return process_; }
  HWND Dialog() const { return dialog_; }
  HWND Combo() const { return combo_; }
  HWND StartButton() const { return start_; }
  HWND ExitButton() const { return exit_; }

  // Picks the item of that text from the combo box's list.
  void PickMethod(const std::wstring& method);
  // Puts text straight into the combo box's edit field.
  void SetMethodText(const std::wstring& text);
  std::wstring MethodText() const;

  void ClickStart();
  // Waits for the open-file dialog the Start command shows.
  HWND WaitForFileDialog();
  // In the open-file dialog: goes to folder (if not empty), then enters the
  // file-name text and confirms.
  void ChooseFiles(HWND fileDialog, const std::wstring& folder, const std::wstring& names);
  void CancelFileDialog(HWND fileDialog);

  // Start, then choose files in folder: one name, or several quoted.
  // Returns the file dialog, which closes once it has taken them.
  HWND RunBatch(const std::wstring& folder, const std::vector<std::wstring>& names);

  MessageBoxSeen WaitForMessage();
  // After everything the program was doing has settled: no message box or
  // other dialog is open and the main dialog takes input again.
  bool IsIdle();
  // What is in the way when the program is not idle, for reports.
  std::string WhatIsOpen();

 private:
  WexalProcess process_;
  HWND dialog_;
  HWND combo_;
  HWND start_;
  HWND exit_;
};

// The text typed into the file name field for these names.
std::wstring QuotedNames(const std::vector<std::wstring>& names);
HWND FileNameField(HWND fileDialog);

}  // namespace e2e
