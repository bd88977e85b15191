#pragma once
// The application-wide message box: modal, with an OK button, owned by the
// application's main window, titled with the application's name.

#include "framework/String.h"

enum class MessageIcon { exclamation, stop };

// Shows text and returns once the user has dismissed it. Returns IDOK.
int AfxMessageBox(const CString& text, MessageIcon icon = MessageIcon::exclamation);
