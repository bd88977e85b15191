#include "framework/Message.h"

#include <cstdio>
#include <string>

namespace {

class StandardErrorSink final : public MessageSink {
 public:
  void Show(const CString& text, MessageIcon) override {
    const std::string line = Utf8FromUtf16(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
};

StandardErrorSink defaultSink;
MessageSink* currentSink = &defaultSink;

}  // namespace

MessageSink* SetMessageSink(MessageSink* sink) {
  MessageSink* previous = currentSink;
  currentSink = sink != nullptr ? sink : &defaultSink;
  return previous == &defaultSink ? nullptr : previous;
}

int AfxMessageBox(const CString& text, MessageIcon icon) {
  currentSink->Show(text, icon);
  return 1;
}
