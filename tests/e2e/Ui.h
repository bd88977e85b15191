#pragma once
// Looking at and acting on another process's windows, as a user would:
// texts, styles, rectangles, posted clicks and keyboard input. Every wait is
// bounded; a wait that runs out throws CaseAborted.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

constexpr DWORD kWaitMs = 10000;

// Polls until done() holds or timeoutMs pass; returns whether it held.
bool PollUntil(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs);

std::wstring ClassOf(HWND window);
// The window's text through WM_GETTEXT (works for other processes' controls).
std::wstring TextOf(HWND window);
void SetTextOf(HWND window, const std::wstring& text);
DWORD StyleOf(HWND window);
DWORD ExStyleOf(HWND window);
int ControlId(HWND window);

// Visible top-level windows of a process, in z order.
std::vector<HWND> TopLevelWindows(DWORD processId);
// Direct child windows, in z order (for a dialog: template order).
std::vector<HWND> ChildWindows(HWND parent);
HWND ChildById(HWND parent, int id);

// Waits for a visible top-level dialog (class #32770) of the process that
// satisfies accept; throws when none appears in time.
HWND WaitForDialog(DWORD processId, const std::function<bool(HWND)>& accept,
                   const std::string& what, DWORD timeoutMs = kWaitMs);
// Waits until the window is gone; throws when it stays.
void WaitUntilGone(HWND window, const std::string& what, DWORD timeoutMs = kWaitMs);

// Returns once the window's thread has handled a sent message: everything it
// was doing before has either finished or entered a modal loop.
void Synchronise(HWND window);

// A click on a push button, posted so that a modal loop it starts does not
// block us.
void PostClick(HWND button);

// Brings the window to the front and gives the keyboard focus to control
// (a child of the dialog), by asking the dialog itself.
void FocusControl(HWND dialog, HWND control);
// The window that has the keyboard focus in the thread of window.
HWND FocusedWindow(HWND window);

// Keyboard input through SendInput: one virtual key, or text as Unicode.
void PressKey(WORD virtualKey);
void TypeText(const std::wstring& text);
// Presses key while modifier is held.
void PressChord(WORD modifier, WORD key);

// Client rectangle of a control in its dialog's client coordinates.
RECT RectInParent(HWND control);

std::string Describe(const RECT& rect);

// Whether this process runs under Wine rather than Windows.
bool RunningUnderWine();

}  // namespace e2e
