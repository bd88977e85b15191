#pragma once
// The application-wide message function. Code that reports to the user calls
// AfxMessageBox; where the message goes is the business of the program that
// installed the sink: a message box in the Windows program, standard error in
// the command line, a recorder in tests.

#include "framework/String.h"

enum class MessageIcon { exclamation, stop };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows text and returns once the user has seen it.
  virtual void Show(const CString& text, MessageIcon icon) = 0;
};

// Installs sink (nullptr: the default, which writes the text to standard
// error) and returns the one it replaces.
MessageSink* SetMessageSink(MessageSink* sink);

// Shows text through the installed sink. Returns 1, the OK button's id.
int AfxMessageBox(const CString& text, MessageIcon icon = MessageIcon::exclamation);
