/*
 * Finds and reads the thread's windows by class, caption, owner and child controls. The Find
 * functions filter the list from ThreadDialogs, which is rebuilt on each call, so a script step
 * can poll them until a window appears or goes. Nothing is cached, and a handle is only good while
 * its window exists.
 */
#include "TestWindows.h"

#include <cstdlib>

namespace {

constexpr int kFileNameCombo = 0x47C;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1

BOOL CALLBACK CollectDialog(HWND window, LPARAM found) {
  if (::IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM found) {
  reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  return TRUE;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  ::EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// EnumChildWindows also visits nested children, so an edit or combo box at any depth rules a
// dialog out. A dialog without a button is rejected too.
bool IsMessageBox(HWND window) {
  bool hasButton = false;
  for (HWND child : Children(window)) {
    const std::wstring name = ClassOf(child);
    if (name == L"Button") {
      hasButton = true;
    } else if (name != L"Static") {
      return false;
    }
  }
  return hasButton;
}

}  // namespace

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, 1024);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

std::vector<HWND> ThreadDialogs() {
  std::vector<HWND> found;
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindDialog(const std::wstring& caption) {
  for (HWND dialog : ThreadDialogs()) {
    if (TextOf(dialog) == caption) return dialog;
  }
  return nullptr;
}

HWND FindMessageBox(HWND owner) {
  for (HWND dialog : ThreadDialogs()) {
    if (::GetWindow(dialog, GW_OWNER) == owner && IsMessageBox(dialog)) return dialog;
  }
  return nullptr;
}

HWND FindFileDialog(HWND owner) {
  for (HWND dialog : ThreadDialogs()) {
    if (::GetWindow(dialog, GW_OWNER) == owner && FileNameField(dialog) != nullptr) return dialog;
  }
  return nullptr;
}

// GetDlgItem searches direct children only. The combo box is tried first and the plain edit is the
// fallback; nullptr means the dialog has neither, which FindFileDialog uses to tell a file dialog
// from others.
HWND FileNameField(HWND fileDialog) {
  HWND field = ::GetDlgItem(fileDialog, kFileNameCombo);
  if (field == nullptr) field = ::GetDlgItem(fileDialog, kFileNameEdit);
  return field;
}

// The standard icons are shared, so loading them again gives the same handles and comparing
// handles identifies the icon. If several statics hold text, the last one enumerated wins.
MessageBoxFacts ReadMessageBox(HWND box) {
  MessageBoxFacts facts;
  facts.title = TextOf(box);
  facts.owner = ::GetWindow(box, GW_OWNER);
  const HICON exclamation = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32515));  // IDI_EXCLAMATION
  const HICON stop = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_HAND
  for (HWND child : Children(box)) {
    if (ClassOf(child) != L"Static") continue;
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
      const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
      facts.icon = icon == exclamation ? BoxIcon::exclamation
                 : icon == stop        ? BoxIcon::stop
                 : icon == nullptr     ? BoxIcon::none
                                       : BoxIcon::other;
    } else if (!TextOf(child).empty()) {
      facts.text = TextOf(child);
    }
  }
  return facts;
}

void PostClick(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  // GetMonitorInfoW needs the size set beforehand.
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

// The sums are twice each centre, which avoids rounding halves: 100 to 301 against 0 to 400 gives
// 401 - 400 = 1, half a pixel, and the limit of 2 is one pixel.
bool CentredOver(const RECT& a, const RECT& b) {
  const int dx = (a.left + a.right) - (b.left + b.right);
  const int dy = (a.top + a.bottom) - (b.top + b.bottom);
  return std::abs(dx) <= 2 && std::abs(dy) <= 2;
}
