#include "framework/win32/DialogPlacement.h"

#include <algorithm>
#include <cstring>

namespace {

struct TemplatePlacement {
  DWORD style;
  short x;
  short y;
};

// Reads the header of a DLGTEMPLATE or DLGTEMPLATEEX.
bool ReadPlacement(const BYTE* data, size_t size, TemplatePlacement& placement) {
  WORD version = 0;
  WORD signature = 0;
  if (size < 4) return false;
  std::memcpy(&version, data, 2);
  std::memcpy(&signature, data + 2, 2);
  size_t styleAt = 0;
  size_t xAt = 0;
  if (version == 1 && signature == 0xFFFF) {  // DLGTEMPLATEEX
    styleAt = 12;
    xAt = 18;
  } else {  // DLGTEMPLATE
    styleAt = 0;
    xAt = 10;
  }
  if (size < xAt + 4) return false;
  std::memcpy(&placement.style, data + styleAt, 4);
  std::memcpy(&placement.x, data + xAt, 2);
  std::memcpy(&placement.y, data + xAt + 2, 2);
  return true;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

bool TemplateWantsCentring(HINSTANCE instance, UINT templateId) {
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));
  if (found == nullptr) return false;
  HGLOBAL loaded = ::LoadResource(instance, found);
  const auto* data = static_cast<const BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
  TemplatePlacement placement{};
  if (data == nullptr || !ReadPlacement(data, ::SizeofResource(instance, found), placement)) return false;
  const DWORD ownPlacement = DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN;
  return placement.x == 0 && placement.y == 0 && (placement.style & ownPlacement) == 0;
}

void CentreWindow(HWND window) {
  RECT windowRect;
  if (!::GetWindowRect(window, &windowRect)) return;

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  HWND owner = ::GetWindow(window, GW_OWNER);
  if (owner != nullptr && (!::IsWindowVisible(owner) || ::IsIconic(owner))) owner = nullptr;
  ::GetMonitorInfoW(::MonitorFromWindow(owner != nullptr ? owner : window, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
  const RECT workArea = monitor.rcWork;
  RECT centreOver = workArea;
  if (owner != nullptr) ::GetWindowRect(owner, &centreOver);

  int left = centreOver.left + (Width(centreOver) - Width(windowRect)) / 2;
  int top = centreOver.top + (Height(centreOver) - Height(windowRect)) / 2;
  left = std::max(static_cast<int>(workArea.left), std::min(left, static_cast<int>(workArea.right) - Width(windowRect)));
  top = std::max(static_cast<int>(workArea.top), std::min(top, static_cast<int>(workArea.bottom) - Height(windowRect)));
  ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
