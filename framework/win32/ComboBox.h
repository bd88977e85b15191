#pragma once
// A combo box control of a dialog, bound with DDX_Control.

#include "framework/win32/Wnd.h"

class CComboBox : public CWnd {
 public:
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }

  // The text of list item index; empty if there is no such item.
  void GetLBText(int index, CString& text) const;
};
