#pragma once
// The message boxes the program shows: found among its top-level windows,
// read (title, text, icon, buttons) and dismissed with their OK button.

#include <windows.h>

#include <string>

namespace e2e {

enum class BoxIcon { none, stop, warning, information, question, unknown };
const char* NameOf(BoxIcon icon);

struct MessageBoxSeen {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::wstring title;
  std::wstring text;
  BoxIcon icon = BoxIcon::none;
  int buttonCount = 0;
  bool hasOkButton = false;
};

// Waits (bounded) for a message box of the process other than the main
// dialog and reads it. Throws CaseAborted when none appears.
MessageBoxSeen WaitForMessageBox(DWORD processId, HWND mainDialog, DWORD timeoutMs = 10000);

// Any message box, file dialog or About box the process shows besides its
// main dialog right now, or nullptr.
HWND OtherDialog(DWORD processId, HWND mainDialog);

// Clicks the box's OK button and waits until it has gone.
void Dismiss(const MessageBoxSeen& box);

// Which standard icon is drawn in the screen rectangle: the pixels there are
// compared with the system's own icons drawn here. Polls (bounded) until
// the box has been painted.
BoxIcon IconShownAt(const RECT& screenRect);

// Whether icon is drawn at the top left of the screen rectangle; polls
// (bounded) until it has been painted.
bool IsIconShownAt(const RECT& screenRect, HICON icon);

}  // namespace e2e
