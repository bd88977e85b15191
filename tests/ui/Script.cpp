/*
 * A thread timer drives the queued steps from whatever message loop is running. Start files the
 * script under its timer id, OnTimer looks it up by that id, and Tick polls one step. After a
 * timeout Tick only closes windows, until Stop is called.
 */
#include "Script.h"

#include <map>

namespace {

constexpr UINT kTickMilliseconds = 20;
constexpr int kMaxTicksPerStep = 500;  // 10 s at most per step

std::map<UINT_PTR, Script*>& Running() {
  static std::map<UINT_PTR, Script*> running;
  return running;
}

BOOL CALLBACK CloseWindow(HWND window, LPARAM) {
  if (::IsWindowVisible(window)) ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

}  // namespace

Script& Script::Then(std::string what, Step step) {
  steps_.push_back({std::move(what), std::move(step)});
  return *this;
}

void Script::Start() {
  timer_ = ::SetTimer(nullptr, 0, kTickMilliseconds, &Script::OnTimer);
  Running()[timer_] = this;
}

void Script::Stop() {
  if (timer_ == 0) return;
  ::KillTimer(nullptr, timer_);
  Running().erase(timer_);
  timer_ = 0;
}

// KillTimer leaves WM_TIMER messages already queued, so an id no longer in the map is ignored.
void CALLBACK Script::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = Running().find(id);
  if (found != Running().end()) found->second->Tick();
}

void Script::Tick() {
  // A step that pumps messages could otherwise re-enter itself.
  if (inTick_) return;
  inTick_ = true;
  if (aborting_) {
    // Keep closing whatever is still open until the caller's loop ends.
    ::EnumThreadWindows(::GetCurrentThreadId(), &CloseWindow, 0);
  } else if (next_ < steps_.size()) {
    if (steps_[next_].step()) {
      ++next_;
      ticks_ = 0;
      if (next_ >= steps_.size()) Stop();
    } else if (++ticks_ > kMaxTicksPerStep) {
      // The 501st unsuccessful poll aborts.
      Abort("timed out: " + steps_[next_].what);
    }
  }
  inTick_ = false;
}

void Script::Abort(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  aborting_ = true;
}
