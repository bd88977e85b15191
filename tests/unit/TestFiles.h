#pragma once
// Real files for tests: a fresh folder per test, removed afterwards, and a
// recorder of the messages the converter shows.

#include <filesystem>
#include <string>
#include <vector>

#include "framework/Message.h"
#include "framework/String.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of name inside the folder, as the converter takes it.
  CString File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

void WriteBytes(const CString& path, const std::string& bytes);
std::string ReadBytes(const CString& path);
bool Exists(const CString& path);

// Records every message shown while it is installed.
class MessageRecorder final : public MessageSink {
 public:
  MessageRecorder() : previous_(SetMessageSink(this)) {}
  ~MessageRecorder() override { SetMessageSink(previous_); }
  void Show(const CString& text, MessageIcon icon) override {
    texts.push_back(Utf8FromUtf16(text));
    icons.push_back(icon);
  }
  std::vector<std::string> texts;
  std::vector<MessageIcon> icons;

 private:
  MessageSink* previous_;
};
