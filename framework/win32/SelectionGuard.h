#pragma once
// Keeps what an open or save dialog writes into its file-name buffer inside
// memory of our own, and tells whether the selection fit.
//
// Windows's dialog checks a selection against nMaxFile and fails with
// FNERR_BUFFERTOOSMALL. Wine's writes the folder and every name of a multiple
// selection into the buffer whatever nMaxFile says. So while a guard lives,
// the dialog writes into a buffer of the guard's: the caller's nMaxFile
// characters, then room for as much as such a dialog can write past them
// for a selection whose names are typed or listed in a reasonable way. A
// confirmation whose names could overrun even that room is turned into a
// cancel before the dialog writes anything. The user sees none of this: the
// dialog keeps its options, template and look.

#include <vector>

#include "framework/win32/Win32.h"

class SelectionGuard {
 public:
  // Gives ofn a buffer of the guard's, holding the caller's nMaxFile
  // characters (the initial name), and watches the next dialog window that
  // this thread creates with ofn.hwndOwner as its owner. One guard per thread
  // at a time.
  explicit SelectionGuard(OPENFILENAMEW& ofn);
  // Gives ofn the caller's buffer back (Finish does it too).
  ~SelectionGuard();
  SelectionGuard(const SelectionGuard&) = delete;
  SelectionGuard& operator=(const SelectionGuard&) = delete;

  // After the dialog has returned: copies a selection that fit into the
  // caller's buffer and gives ofn that buffer back. True if the dialog
  // wrote past nMaxFile characters or was stopped before it could.
  // confirmed: what the dialog function returned.
  bool Finish(BOOL confirmed);

 private:
  static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Watch(HWND dialog);
  bool RoomFor(HWND dialog) const;
  bool WrotePastCallersBuffer() const;
  void GiveBack();

  OPENFILENAMEW& m_ofn;
  wchar_t* m_callersBuffer;
  std::vector<wchar_t> m_room;
  HHOOK m_hook = nullptr;
  HWND m_dialog = nullptr;
  WNDPROC m_dialogProc = nullptr;
  bool m_refused = false;
  bool m_givenBack = false;
};
