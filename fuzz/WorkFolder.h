#pragma once
// A private folder for a fuzz target's input and output files, removed with
// everything in it at exit. It lives under $TMPDIR (fuzz/run.sh points that at
// a tmpfs), or /tmp.

#include <string>

class WorkFolder {
 public:
  WorkFolder();  // aborts when the folder cannot be made
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
