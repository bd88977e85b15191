#include "framework/win32/SelectionGuard.h"

#include <dlgs.h>

#include <algorithm>
#include <cwchar>

namespace {

// What the guard's room holds past the caller's characters until the dialog
// writes there: a noncharacter, never part of a name.
constexpr wchar_t kUnwritten = 0xFFFF;

// The guard of this thread's dialog, for the hook and the dialog procedure,
// which get no data of their own.
thread_local SelectionGuard* activeGuard = nullptr;

}  // namespace

// A multiple selection that fits n characters is typed or listed in its
// name field in at most 2n characters: each name of at least one character
// gains two quotes and a space there against its NUL in the buffer. Written
// out it takes at most the folder (MAX_PATH), that text and two NULs.
SelectionGuard::SelectionGuard(OPENFILENAMEW& ofn)
    : m_ofn(ofn), m_callersBuffer(ofn.lpstrFile) {
  if (m_callersBuffer == nullptr || ofn.nMaxFile == 0) {
    m_givenBack = true;
    return;
  }
  m_room.assign(MAX_PATH + 2 * static_cast<size_t>(ofn.nMaxFile) + 2, kUnwritten);
  std::copy_n(m_callersBuffer, ofn.nMaxFile, m_room.begin());
  m_ofn.lpstrFile = m_room.data();
  activeGuard = this;
  m_hook = ::SetWindowsHookExW(WH_CBT, &SelectionGuard::OnCbt, nullptr, ::GetCurrentThreadId());
}

SelectionGuard::~SelectionGuard() { GiveBack(); }

bool SelectionGuard::Finish(BOOL confirmed) {
  const bool tooSmall = !confirmed && ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL;
  const bool overran = !m_givenBack && (m_refused || WrotePastCallersBuffer());
  if (confirmed && !m_givenBack && !overran) std::copy_n(m_room.data(), m_ofn.nMaxFile, m_callersBuffer);
  GiveBack();
  return tooSmall || overran;
}

// Called for every window this thread creates while the guard lives; the
// dialog is the first one of the dialog class with the dialog's owner.
LRESULT CALLBACK SelectionGuard::OnCbt(int code, WPARAM wParam, LPARAM lParam) {
  SelectionGuard* guard = activeGuard;
  if (code == HCBT_CREATEWND && guard != nullptr && guard->m_dialog == nullptr) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    const CREATESTRUCTW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (std::wcscmp(className, L"#32770") == 0 && create->hwndParent == guard->m_ofn.hwndOwner) {
      guard->Watch(window);
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void SelectionGuard::Watch(HWND dialog) {
  m_dialog = dialog;
  m_dialogProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectionGuard::DialogProc)));
}

// The dialog's window procedure while it is watched. Every way of confirming
// (the Open button, Enter, a double click on a file) reaches the dialog as
// the command IDOK, before the dialog writes the selection.
LRESULT CALLBACK SelectionGuard::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SelectionGuard* guard = activeGuard;
  if (guard == nullptr || guard->m_dialogProc == nullptr) return ::DefDlgProcW(window, message, wParam, lParam);
  const WNDPROC next = guard->m_dialogProc;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !guard->RoomFor(window)) {
    guard->m_refused = true;
    return ::CallWindowProcW(next, window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
    guard->m_dialogProc = nullptr;
  }
  return ::CallWindowProcW(next, window, message, wParam, lParam);
}

bool SelectionGuard::RoomFor(HWND dialog) const {
  HWND field = ::GetDlgItem(dialog, cmb13);
  if (field == nullptr) field = ::GetDlgItem(dialog, edt1);
  const size_t typed = field != nullptr ? static_cast<size_t>(::GetWindowTextLengthW(field)) : 0;
  return MAX_PATH + typed + 2 <= m_room.size();
}

bool SelectionGuard::WrotePastCallersBuffer() const {
  const wchar_t* past = m_room.data() + m_ofn.nMaxFile;
  return std::any_of(past, m_room.data() + m_room.size(), [](wchar_t c) { return c != kUnwritten; });
}

void SelectionGuard::GiveBack() {
  if (m_givenBack) return;
  m_givenBack = true;
  if (m_hook != nullptr) ::UnhookWindowsHookEx(m_hook);
  if (m_dialogProc != nullptr && ::IsWindow(m_dialog)) {
    ::SetWindowLongPtrW(m_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_dialogProc));
  }
  m_ofn.lpstrFile = m_callersBuffer;
  activeGuard = nullptr;
}
