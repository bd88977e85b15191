#pragma once
// Looking at the windows of this thread from inside the process.

#include <string>
#include <vector>

#include "framework/win32/Win32.h"

std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);

// Visible top-level dialogs (#32770) of the current thread.
std::vector<HWND> ThreadDialogs();

// The visible dialog of this thread with this caption, or nullptr.
HWND FindDialog(const std::wstring& caption);

// A message box owned by owner: a dialog of statics and buttons only.
HWND FindMessageBox(HWND owner);

// The open-file dialog owned by owner (it has a file-name field), or nullptr.
HWND FindFileDialog(HWND owner);
// Its file-name field.
HWND FileNameField(HWND fileDialog);

enum class BoxIcon { none, exclamation, stop, other };
struct MessageBoxFacts {
  std::wstring title;
  std::wstring text;
  BoxIcon icon = BoxIcon::none;
  HWND owner = nullptr;
};
MessageBoxFacts ReadMessageBox(HWND box);

// Presses a dialog's button by posting its command, as a click would.
void PostClick(HWND dialog, int id);

// True if a's centre is within 1 pixel of b's centre.
bool CentredOver(const RECT& a, const RECT& b);
RECT WindowRect(HWND window);
RECT WorkAreaOf(HWND window);
