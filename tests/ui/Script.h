#pragma once
// Steps run one after another from inside the program's own modal loops: a
// thread timer polls the current step until it reports done. Each step has a
// bound (ticks); a step that does not finish within it fails the script,
// which then closes every window of the thread so that the modal loops end.
//
// A step must not itself enter a modal loop: to press a button that opens a
// dialog or a message box, post the click.

#include <functional>
#include <string>
#include <vector>

#include "framework/win32/Win32.h"

class Script {
 public:
  using Step = std::function<bool()>;  // true when done

  // Appends a step; what names it in a failure.
  Script& Then(std::string what, Step step);

  // Starts polling. Call before entering the modal loop.
  void Start();
  // Stops polling (also done when the last step finishes).
  void Stop();

  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  bool Finished() const { return next_ >= steps_.size(); }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void Tick();
  void Abort(const std::string& why);

  struct Entry {
    std::string what;
    Step step;
  };
  std::vector<Entry> steps_;
  size_t next_ = 0;
  int ticks_ = 0;
  bool inTick_ = false;
  bool aborting_ = false;
  UINT_PTR timer_ = 0;
  std::string failure_;
};
