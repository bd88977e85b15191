/*
 * Passes drop requests to the X11 helper through files in the directory set as xdndDir. Each
 * request holds the screen point on its first line and one Linux path on each line after it; the
 * answer is polled for in a .done file with the same number.
 */
#include "XdndDrop.h"

#include "Files.h"
#include "Harness.h"
#include "Ui.h"

namespace e2e {
namespace {

// Z:\a\b as the Linux path /a/b, in UTF-8.
std::string LinuxPath(const std::wstring& windowsPath) {
  if (windowsPath.size() < 3 || (windowsPath[0] != L'Z' && windowsPath[0] != L'z') || windowsPath[1] != L':') {
    throw CaseAborted{"not a path on drive Z: " + Utf8(windowsPath)};
  }
  std::wstring path = windowsPath.substr(2);
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return Utf8(path);
}

}  // namespace

DropResult DropFiles(HWND window, POINT clientPoint, const std::vector<std::wstring>& paths) {
  const std::wstring& dir = CurrentSetting().xdndDir;
  if (dir.empty()) throw CaseAborted{"no X11 drop helper (run through run-e2e.sh)"};
  // Gives each drop of this process its own file names, so the answer to an earlier one is not
  // taken for this one's.
  static int count = 0;
  const std::wstring name = dir + L"\\drop-" + std::to_wstring(++count);

  POINT screen = clientPoint;
  ClientToScreen(window, &screen);
  std::string request = std::to_string(screen.x) + " " + std::to_string(screen.y) + "\n";
  for (const std::wstring& path : paths) request += LinuxPath(path) + "\n";
  // Written under another name first, so that the helper never reads half of it.
  WriteBytes(name + L".part", request);
  if (!MoveFileExW((name + L".part").c_str(), (name + L".request").c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw CaseAborted{"cannot hand the drop request over"};
  }
  std::string status;
  // The limit of 20 s exceeds the 10 s that xdnd-drop allows its target. An empty .done file
  // counts as no answer yet, since it may exist before its text is written.
  if (!PollUntil([&] {
        const auto done = ReadBytes(name + L".done");
        if (done) status = *done;
        return done.has_value() && !status.empty();
      }, 20000)) {
    throw CaseAborted{"the X11 drop helper did not answer"};
  }
  if (status.rfind("0", 0) == 0) return DropResult::finished;
  if (status.rfind("2", 0) == 0) return DropResult::refused;
  throw CaseAborted{"the X11 drop helper failed (status " + status.substr(0, status.find('\n')) + ")"};
}

}  // namespace e2e
