#include "MessageBoxes.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Harness.h"
#include "Ui.h"

namespace e2e {
namespace {

bool IsIconStatic(HWND window) {
  return ClassOf(window) == L"Static" && (StyleOf(window) & SS_TYPEMASK) == SS_ICON;
}

// A message box is a dialog of plain statics and buttons; the file dialog has
// edit fields and lists, the main dialog a combo box.
bool LooksLikeMessageBox(HWND window) {
  bool hasButton = false;
  for (HWND child : ChildWindows(window)) {
    const std::wstring name = ClassOf(child);
    if (name == L"Button") hasButton = true;
    else if (name != L"Static") return false;
  }
  return hasButton && TextOf(window) != L"关于 Wexal";
}

// 32-bit pixels of a width x height area.
using Pixels = std::vector<std::uint32_t>;

Pixels Capture(HDC source, int x, int y, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  Pixels pixels(first, first + static_cast<size_t>(width) * static_cast<size_t>(height));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

Pixels DrawOn(HICON icon, int width, int height, COLORREF background) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  Pixels pixels = Capture(memory, 0, 0, width, height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

bool Close(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF);
    const int db = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(da - db) > 24) return false;
  }
  return true;
}

// Share of the icon's opaque pixels found unchanged on screen.
double Likeness(const Pixels& screen, HICON icon, int width, int height) {
  const Pixels onBlack = DrawOn(icon, width, height, RGB(0, 0, 0));
  const Pixels onWhite = DrawOn(icon, width, height, RGB(255, 255, 255));
  size_t opaque = 0;
  size_t same = 0;
  for (size_t i = 0; i < screen.size(); ++i) {
    if ((onBlack[i] & 0xFFFFFF) != (onWhite[i] & 0xFFFFFF)) continue;
    ++opaque;
    if (Close(onBlack[i], screen[i])) ++same;
  }
  return opaque == 0 ? 0.0 : static_cast<double>(same) / static_cast<double>(opaque);
}

}  // namespace

const char* NameOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::none: return "none";
    case BoxIcon::stop: return "stop";
    case BoxIcon::warning: return "warning";
    case BoxIcon::information: return "information";
    case BoxIcon::question: return "question";
    case BoxIcon::unknown: return "unknown";
  }
  return "unknown";
}

BoxIcon IconShownAt(const RECT& screenRect) {
  const int width = screenRect.right - screenRect.left;
  const int height = screenRect.bottom - screenRect.top;
  if (width <= 0 || height <= 0) return BoxIcon::unknown;
  struct Candidate {
    BoxIcon kind;
    LPCWSTR id;
  };
  const Candidate candidates[] = {{BoxIcon::stop, IDI_HAND},
                                  {BoxIcon::warning, IDI_EXCLAMATION},
                                  {BoxIcon::information, IDI_ASTERISK},
                                  {BoxIcon::question, IDI_QUESTION}};
  BoxIcon seen = BoxIcon::unknown;
  PollUntil(
      [&] {
        HDC screenDc = GetDC(nullptr);
        const Pixels screen = Capture(screenDc, screenRect.left, screenRect.top, width, height);
        ReleaseDC(nullptr, screenDc);
        for (const Candidate& candidate : candidates) {
          if (Likeness(screen, LoadIconW(nullptr, candidate.id), width, height) > 0.9) {
            seen = candidate.kind;
            return true;
          }
        }
        return false;
      },
      5000);
  return seen;
}

bool IsIconShownAt(const RECT& screenRect, HICON icon) {
  const int width = screenRect.right - screenRect.left;
  const int height = screenRect.bottom - screenRect.top;
  if (width <= 0 || height <= 0 || icon == nullptr) return false;
  return PollUntil(
      [&] {
        HDC screenDc = GetDC(nullptr);
        const Pixels screen = Capture(screenDc, screenRect.left, screenRect.top, width, height);
        ReleaseDC(nullptr, screenDc);
        return Likeness(screen, icon, width, height) > 0.9;
      },
      5000);
}

HWND OtherDialog(DWORD processId, HWND mainDialog) {
  for (HWND window : TopLevelWindows(processId)) {
    if (window != mainDialog && ClassOf(window) == L"#32770") return window;
  }
  return nullptr;
}

MessageBoxSeen WaitForMessageBox(DWORD processId, HWND mainDialog, DWORD timeoutMs) {
  MessageBoxSeen box;
  box.window = WaitForDialog(
      processId, [&](HWND window) { return window != mainDialog && LooksLikeMessageBox(window); },
      "message box", timeoutMs);
  box.owner = GetWindow(box.window, GW_OWNER);
  box.title = TextOf(box.window);
  HWND iconStatic = nullptr;
  for (HWND child : ChildWindows(box.window)) {
    if (ClassOf(child) == L"Button") {
      ++box.buttonCount;
      if (ControlId(child) == IDOK) box.hasOkButton = true;
    } else if (IsIconStatic(child)) {
      if (IsWindowVisible(child)) iconStatic = child;
    } else {
      const std::wstring text = TextOf(child);
      if (!text.empty()) box.text += text;
    }
  }
  if (iconStatic != nullptr) {
    RECT rect{};
    GetWindowRect(iconStatic, &rect);
    box.icon = IconShownAt(rect);
  }
  return box;
}

void Dismiss(const MessageBoxSeen& box) {
  HWND ok = ChildById(box.window, IDOK);
  if (ok == nullptr) throw CaseAborted{"message box without an OK button"};
  PostClick(ok);
  WaitUntilGone(box.window, "message box");
}

}  // namespace e2e
