// wexal-shoot: pictures of the running program for the documentation.
// Run inside a Wine desktop (wine explorer /desktop=NAME,WxH ...) so that
// window frames are drawn. Starts Wexal.exe, and writes BMP files of the
// screen area of its dialog: main.bmp at start, methods.bmp with the method
// list dropped down, about.bmp with the About box open, done.bmp with the
// completion message after converting a small file written to OUT_DIR. At any
// system DPI: it reads the screen in real pixels.
//
//   wexal-shoot WEXAL_EXE OUT_DIR

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "App.h"
#include "Files.h"
#include "Harness.h"
#include "MessageBoxes.h"
#include "Ui.h"
#include "WexalProcess.h"

namespace {

using namespace e2e;

// Writes the screen rectangle as a 24-bit BMP file.
void SaveScreen(const RECT& area, const std::wstring& path) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageSize = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info.bmiHeader;
  header.bfSize = header.bfOffBits + imageSize;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw CaseAborted{"cannot write " + Utf8(path)};
  DWORD written = 0;
  WriteFile(file, &header, sizeof header, &written, nullptr);
  WriteFile(file, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr);
  WriteFile(file, bits, imageSize, &written, nullptr);
  CloseHandle(file);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// Everything the program had to draw is drawn once it answers again.
void Settle(HWND window) {
  Synchronise(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  Synchronise(window);
  GdiFlush();
}

RECT Around(HWND window, int margin) {
  RECT rect{};
  GetWindowRect(window, &rect);
  InflateRect(&rect, margin, margin);
  return rect;
}

int Shoot(const std::wstring& exe, const std::wstring& out) {
  // Rectangles and pixels as the program, itself DPI aware, has them.
  SetProcessDPIAware();
  MutableSetting().wexalExe = exe;
  App app(out);
  WexalProcess& program = app.Process();
  HWND dialog = app.Dialog();
  Settle(dialog);
  SaveScreen(Around(dialog, 6), out + L"\\main.bmp");

  HWND combo = ChildById(dialog, 1002);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(combo, CB_SHOWDROPDOWN, TRUE, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);
  Settle(dialog);
  RECT area = Around(dialog, 6);
  SaveScreen(area, out + L"\\methods.bmp");
  SendMessageTimeoutW(combo, CB_SHOWDROPDOWN, FALSE, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);

  PostMessageW(dialog, WM_SYSCOMMAND, 0x10, 0);
  HWND about = WaitForDialog(program.Id(), [](HWND w) { return TextOf(w) == L"关于 Wexal"; },
                             "About box");
  Settle(about);
  Settle(dialog);
  const RECT aboutArea = Around(about, 6);
  RECT both{};
  UnionRect(&both, &area, &aboutArea);
  SaveScreen(both, out + L"\\about.bmp");
  PostClick(ChildById(about, IDOK));
  WaitUntilGone(about, "About box");

  WriteBytes(out + L"\\blink.hex", ":0400100001020304E2\r\n:00000001FF\r\n");
  app.PickMethod(L"方法一");
  app.RunBatch(out, {L"blink.hex"});
  const MessageBoxSeen done = app.WaitForMessage();
  Settle(done.window);
  Settle(dialog);
  RECT withBox{};
  const RECT boxArea = Around(done.window, 6);
  UnionRect(&withBox, &area, &boxArea);
  SaveScreen(withBox, out + L"\\done.bmp");
  Dismiss(done);
  PostClick(ChildById(dialog, IDCANCEL));
  return program.WaitForExit(kWaitMs) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: wexal-shoot WEXAL_EXE OUT_DIR\n", stderr);
    return 2;
  }
  try {
    return Shoot(argv[1], argv[2]);
  } catch (const CaseAborted& aborted) {
    std::fprintf(stderr, "wexal-shoot: %s\n", aborted.why.c_str());
    return 1;
  }
}
