/*
 * Finds another process's windows, reads and changes them through messages with a time limit, and
 * feeds keyboard input to the system. PollUntil is the waiting loop: WaitForDialog and
 * WaitUntilGone pass it a condition and turn a false result into CaseAborted. The searches build
 * on one another: TopLevelWindows collects through an EnumWindows callback, and WaitForDialog
 * filters its list by class and by the caller's test. PressKey, PressChord and TypeText name no
 * window, so the focus has to be set first, for instance with FocusControl.
 */
#include "Ui.h"

#include <cstdio>

#include "Harness.h"

namespace e2e {

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep. The time limit is checked between calls and does not interrupt
// done().
bool PollUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(15);
  }
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    throw CaseAborted{"window does not answer WM_GETTEXTLENGTH"};
  }
  // WM_GETTEXT counts the terminating null in the size it is given but not in the count it
  // returns. For "Wexal" the buffer has 6 characters, copied is 5, and the resize below cuts the
  // null off.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

void SetTextOf(HWND window, const std::wstring& text) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                           SMTO_ABORTIFHUNG, 5000, &result)) {
    throw CaseAborted{"window does not answer WM_SETTEXT"};
  }
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }
int ControlId(HWND window) { return GetDlgCtrlID(window); }

namespace {

// EnumWindows hands its callback a single LPARAM, so this carries the wanted process in and the
// matches out.
struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window)) search->found.push_back(window);
  // TRUE continues the enumeration; a process can have several top-level windows, such as a dialog
  // and its message box.
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId) {
  WindowSearch search{processId, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

// Looks at direct children only. The first match in z order wins, and nullptr means that no child
// has the id.
HWND ChildById(HWND parent, int id) {
  for (HWND child : ChildWindows(parent)) {
    if (ControlId(child) == id) return child;
  }
  return nullptr;
}

HWND WaitForDialog(DWORD processId, const std::function<bool(HWND)>& accept,
                   const std::string& what, DWORD timeoutMs) {
  HWND found = nullptr;
  const bool appeared = PollUntil(
      [&] {
        for (HWND window : TopLevelWindows(processId)) {
          // The class is compared first, so accept, which may send messages to the window, runs
          // for dialogs only.
          if (ClassOf(window) == L"#32770" && accept(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  if (!appeared) throw CaseAborted{"no " + what + " appeared within " +
                                   std::to_string(timeoutMs / 1000) + " s"};
  return found;
}

void WaitUntilGone(HWND window, const std::string& what, DWORD timeoutMs) {
  // Hiding counts as closing too, as does a destroyed window, whose handle IsWindow rejects.
  if (!PollUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs)) {
    throw CaseAborted{what + " did not close within " + std::to_string(timeoutMs / 1000) + " s"};
  }
}

void Synchronise(HWND window) {
  DWORD_PTR result = 0;
  // WM_NULL has no effect, but its reply needs the thread to handle messages again. A failed send
  // is an error only while the window exists; one destroyed meanwhile has nothing left to finish.
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &result) &&
      IsWindow(window)) {
    throw CaseAborted{"the program did not answer within 10 s"};
  }
}

void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void FocusControl(HWND dialog, HWND control) {
  SetForegroundWindow(dialog);
  DWORD_PTR result = 0;
  // TRUE says that wParam is a control's handle. The dialog then moves the focus itself and keeps
  // its default button in step, which a bare SetFocus would not do.
  if (!SendMessageTimeoutW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE,
                           SMTO_ABORTIFHUNG, kWaitMs, &result)) {
    throw CaseAborted{"the dialog did not take WM_NEXTDLGCTL"};
  }
}

HWND FocusedWindow(HWND window) {
  // GetFocus reports only on the calling thread's queue, so the window's own thread is asked. The
  // call fails unless cbSize is set.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

namespace {

void Send(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace

void PressKey(WORD virtualKey) {
  std::vector<INPUT> inputs(2);
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  Send(inputs);
}

void PressChord(WORD modifier, WORD key) {
  // The modifier encloses the key: modifier down, key down, key up, modifier up. Events from index
  // 2 on are therefore releases.
  const WORD keys[] = {modifier, key, key, modifier};
  std::vector<INPUT> inputs(4);
  for (size_t i = 0; i < inputs.size(); ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
    if (i >= 2) inputs[i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  Send(inputs);
}

void TypeText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : text) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the scan field holds a UTF-16 unit and wVk stays 0, so the keyboard
    // layout does not matter. A character beyond 16 bits goes as two surrogates, each with its own
    // press and release.
    down.ki.wScan = static_cast<WORD>(c);
    down.ki.dwFlags = KEYEVENTF_UNICODE;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    inputs.push_back(down);
    inputs.push_back(up);
  }
  Send(inputs);
}

RECT RectInParent(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // A RECT is laid out as two POINTs, hence the count of 2: both corners go from screen to parent
  // coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function and that of Windows does not.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string Describe(const RECT& rect) {
  char text[64];
  std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", rect.left, rect.top, rect.right,
                rect.bottom);
  return text;
}

}  // namespace e2e
