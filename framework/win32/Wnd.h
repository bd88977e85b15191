#pragma once
// A window, as the dialogs and their controls see it: a handle and the few
// operations the program uses. The object does not own the window.

#include "framework/win32/CmdTarget.h"
#include "framework/win32/Win32.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }

  // The window's text (for a combo box: the text of its edit field).
  void GetWindowText(CString& text) const;

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL IsIconic() const;
  // False while a modal window the window owns (a message box, a dialog)
  // has it disabled.
  BOOL IsWindowEnabled() const;
  void GetClientRect(RECT* rect) const;

  // Whether files dropped onto the window reach it as WM_DROPFILES.
  void DragAcceptFiles(BOOL accept = TRUE) const;

  // The window's system menu (revert FALSE: the copy the window may change),
  // or nullptr when it has none.
  HMENU GetSystemMenu(BOOL revert) const;

  // Sets the big (bigIcon TRUE) or small icon; returns the previous one.
  HICON SetIcon(HICON icon, BOOL bigIcon);

  HWND m_hWnd = nullptr;

 protected:
  // Default handlers: they ask for the window's default processing.
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();

  // Asks for the default processing of the message being handled. It runs
  // after the handler has returned, so call it last.
  void Default() { m_defaultRequested = true; }

  // For the dispatcher: starts a message with no default processing asked
  // for, and tells afterwards whether it was; returns the previous state, for
  // messages that arrive while another is handled.
  bool BeginMessage() { bool previous = m_defaultRequested; m_defaultRequested = false; return previous; }
  bool EndMessage(bool previous) { bool requested = m_defaultRequested; m_defaultRequested = previous; return requested; }

 private:
  bool m_defaultRequested = false;
};
