#pragma once
// Where AfxMessageBox goes in a Windows program: a modal message box with an
// OK button, owned by the application's main window, titled with the
// application's name, with an exclamation or a stop icon.

#include "framework/Message.h"

class MessageBoxSink final : public MessageSink {
 public:
  void Show(const CString& text, MessageIcon icon) override;
};
