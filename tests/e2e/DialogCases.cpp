// The main dialog and the About box: compiled templates and resources, the
// live windows and their layout in dialog units, and the ways to end.

#include <windows.h>

#include <cstdlib>
#include <string>

#include "App.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "Files.h"
#include "Harness.h"
#include "MessageBoxes.h"
#include "Ui.h"

namespace {

using namespace e2e;

constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

struct ControlRow {
  int id;
  const wchar_t* windowClass;
  const wchar_t* text;  // nullptr: any text
  short x, y, cx, cy;
  DWORD style;          // besides WS_CHILD and WS_VISIBLE
};

const ControlRow kMainControls[] = {
    {IDOK, L"Button", L"开始", 115, 39, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, L"Button", L"退出", 115, 70, 50, 16, BS_PUSHBUTTON | WS_TABSTOP},
    {kComboMethod, L"ComboBox", L"", 41, 40, 56, 30, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
};

const ControlRow kAboutControls[] = {
    {-1, L"Static", nullptr, 11, 17, 20, 20, SS_ICON},
    {-1, L"Static", L"Wexal 1.0 版", 40, 10, 119, 8, SS_LEFT | SS_NOPREFIX | WS_GROUP},
    {-1, L"Static", nullptr, 40, 25, 119, 8, SS_LEFT | WS_GROUP},
    {IDOK, L"Button", L"确定", 178, 7, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

void CheckTemplate(CaseContext& t, const DialogTemplate& dialog, const wchar_t* caption,
                   DWORD style, DWORD exStyle, short cx, short cy, const ControlRow* rows,
                   size_t rowCount) {
  const std::string name = Printable(caption);
  t.Check(dialog.title == caption, name + ": caption " + Printable(dialog.title));
  t.Check(dialog.style == style, name + ": style " + Hex(dialog.style) + ", want " + Hex(style));
  t.Check(dialog.exStyle == exStyle, name + ": ex-style " + Hex(dialog.exStyle) + ", want " + Hex(exStyle));
  t.Check(dialog.x == 0 && dialog.y == 0 && dialog.cx == cx && dialog.cy == cy,
          name + ": placed at " + std::to_string(dialog.x) + "," + std::to_string(dialog.y) +
              " size " + std::to_string(dialog.cx) + "x" + std::to_string(dialog.cy));
  t.Check(dialog.typeface == L"宋体" && dialog.pointSize == 9,
          name + ": font " + Printable(dialog.typeface) + " " + std::to_string(dialog.pointSize));
  if (dialog.extended) {
    t.Check((dialog.weight == 0 || dialog.weight == FW_NORMAL) && dialog.italic == 0 &&
                dialog.charset == DEFAULT_CHARSET,
            name + ": font weight " + std::to_string(dialog.weight) + " italic " +
                std::to_string(dialog.italic) + " charset " + std::to_string(dialog.charset));
  }
  t.Check(dialog.language == kChinesePrc, name + ": language " + Hex(dialog.language));
  t.Require(dialog.items.size() == rowCount,
            name + ": " + std::to_string(dialog.items.size()) + " controls");
  for (size_t i = 0; i < rowCount; ++i) {
    const TemplateItem& item = dialog.items[i];
    const ControlRow& row = rows[i];
    const std::string where = name + " control " + std::to_string(i + 1);
    t.Check(item.id == row.id, where + ": id " + std::to_string(item.id));
    t.Check(ClassName(item.windowClass) == row.windowClass,
            where + ": class " + Printable(ClassName(item.windowClass)));
    if (row.text != nullptr) {
      t.Check(item.title.ordinal == -1 && item.title.text == row.text,
              where + ": text " + Printable(item.title.text));
    }
    t.Check(item.x == row.x && item.y == row.y && item.cx == row.cx && item.cy == row.cy,
            where + ": at " + std::to_string(item.x) + "," + std::to_string(item.y) + " size " +
                std::to_string(item.cx) + "x" + std::to_string(item.cy));
    const DWORD want = WS_CHILD | WS_VISIBLE | row.style;
    t.Check(item.style == want, where + ": style " + Hex(item.style) + ", want " + Hex(want));
  }
}

E2E_CASE("Dialog", "MainTemplate") {
  const auto dialog = ReadDialogTemplate(t.setting.wexalExe, 102);
  t.Require(dialog.has_value(), "no dialog template 102");
  CheckTemplate(t, *dialog, L"Wexal",
                WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                WS_EX_APPWINDOW, 217, 116, kMainControls, std::size(kMainControls));
}

E2E_CASE("Dialog", "AboutTemplate") {
  const auto dialog = ReadDialogTemplate(t.setting.wexalExe, 100);
  t.Require(dialog.has_value(), "no dialog template 100");
  CheckTemplate(t, *dialog, L"关于 Wexal",
                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT, 0, 235, 55,
                kAboutControls, std::size(kAboutControls));
  t.Check(dialog->extended, "About template is not an extended one (needed for DS_SHELLFONT)");
  t.Check(dialog->items.size() == 4 && dialog->items[0].title.ordinal == 128,
          "About icon static does not name icon group 128");
}

// String 101, icon group 128, the version block and the manifest.
E2E_CASE("Dialog", "Resources") {
  const std::wstring& exe = t.setting.wexalExe;
  HMODULE module = LoadLibraryExW(exe.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  t.Require(module != nullptr, "cannot load the executable as data");
  wchar_t text[256] = {};
  LoadStringW(module, 101, text, 256);
  t.Check(std::wstring(text) == L"关于 Wexal(&A)...", "string 101 is " + Printable(text));
  t.Check(FindResourceW(module, MAKEINTRESOURCEW(128), RT_GROUP_ICON) != nullptr,
          "no icon group 128");
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  t.Check(manifest != nullptr, "no manifest 1");
  if (manifest != nullptr) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
    const std::string body(data, SizeofResource(module, manifest));
    t.Check(body.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
                body.find("6.0.0.0") != std::string::npos &&
                body.find("processorArchitecture=\"x86\"") != std::string::npos,
            "manifest does not ask for common controls 6.0.0.0 x86");
  }
  FreeLibrary(module);
  t.Check(ResourceLanguage(exe, RT_STRING, 101 / 16 + 1) == kChinesePrc, "string table language");
  t.Check(ResourceLanguage(exe, RT_GROUP_ICON, 128) == kChinesePrc, "icon group language");
  t.Check(ResourceLanguage(exe, RT_VERSION, 1) == kChinesePrc, "version block language");

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  t.Require(size > 0, "no version block");
  std::string block(size, '\0');
  GetFileVersionInfoW(exe.c_str(), 0, size, block.data());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
  t.Require(fixed != nullptr, "no fixed version info");
  t.Check(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001 &&
              fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x00000001,
          "file or product version is not 1.0.0.1");
  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &length);
  t.Require(translation != nullptr, "no translation table");
  wchar_t prefix[64];
  std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language,
                translation->codePage);
  for (const wchar_t* key : {L"InternalName", L"OriginalFilename"}) {
    wchar_t* value = nullptr;
    VerQueryValueW(block.data(), (std::wstring(prefix) + key).c_str(),
                   reinterpret_cast<void**>(&value), &length);
    const std::wstring shown = value != nullptr ? value : L"(none)";
    t.Check(shown == L"Wexal.exe", Utf8(key) + " is " + Printable(shown));
  }
}

bool Near(long a, long b) { return std::labs(a - b) <= 1; }

// Checks a live control's class, text (unless the row takes any) and place
// against its row of the table; a control whose height, or whole size, is its
// own is checked by its top left corner and what else it keeps.
void CheckControlAgainstRow(CaseContext& t, HWND control, const ControlRow& row, const DialogUnits& units,
                            const std::string& where, bool ownHeight, bool ownWidth = false) {
  t.Check(ClassOf(control) == row.windowClass, where + " class " + Printable(ClassOf(control)));
  if (row.text != nullptr) {
    t.Check(TextOf(control) == row.text, where + " text " + Printable(TextOf(control)));
  }
  const RECT want = units.Map(row.x, row.y, row.cx, row.cy);
  const RECT seen = RectInParent(control);
  t.Check(Near(seen.left, want.left) && Near(seen.top, want.top) &&
              (ownWidth || Near(seen.right, want.right)) && (ownHeight || Near(seen.bottom, want.bottom)),
          where + " at " + Describe(seen) + ", table gives " + Describe(want));
}

void CheckCentred(CaseContext& t, HWND window, const RECT& over, const std::string& what) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const long dx = (rect.left + rect.right) - (over.left + over.right);
  const long dy = (rect.top + rect.bottom) - (over.top + over.bottom);
  t.Check(std::labs(dx) <= 3 && std::labs(dy) <= 3,
          what + " at " + Describe(rect) + " is not centred over " + Describe(over));
}

E2E_CASE("Dialog", "MainWindow") {
  ScratchFolder folder(t.setting.workDir, L"main-window");
  App app(folder.Path());
  HWND dialog = app.Dialog();
  const DWORD style = StyleOf(dialog);
  const DWORD required = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.Check((style & required) == required, "dialog style " + Hex(style));
  t.Check((style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0,
          "dialog can be resized, minimised or maximised by its frame");
  t.Check((ExStyleOf(dialog) & WS_EX_APPWINDOW) != 0, "dialog lacks WS_EX_APPWINDOW");

  const auto children = ChildWindows(dialog);
  t.Require(children.size() == std::size(kMainControls),
            std::to_string(children.size()) + " controls in the dialog");
  const DialogUnits units(t.setting.wexalExe, 102);
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT whole = units.Map(0, 0, 217, 116);
  t.Check(client.right == whole.right && client.bottom == whole.bottom,
          "client area " + Describe(client) + ", 217 x 116 units give " + Describe(whole));
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlRow& row = kMainControls[i];
    HWND control = children[i];
    const std::string where = "control " + std::to_string(row.id);
    t.Check(ControlId(control) == row.id, "tab order: place " + std::to_string(i + 1) + " holds " +
                                              std::to_string(ControlId(control)));
    // The combo box's window is its edit part; the list drops down below it.
    CheckControlAgainstRow(t, control, row, units, where, row.id == kComboMethod);
    t.Check((StyleOf(control) & WS_TABSTOP) != 0, where + " is no tab stop");
  }
  const DWORD comboStyle = StyleOf(app.Combo());
  t.Check((comboStyle & 0x3) == CBS_DROPDOWN && (comboStyle & CBS_SORT) != 0,
          "combo style " + Hex(comboStyle));
  t.Check((StyleOf(app.StartButton()) & BS_TYPEMASK) == BS_DEFPUSHBUTTON, "Start is not the default button");
  t.Check((StyleOf(app.ExitButton()) & BS_TYPEMASK) == BS_PUSHBUTTON, "Exit is not a push button");

  DWORD_PTR count = 0;
  SendMessageTimeoutW(app.Combo(), CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &count);
  t.Check(count == 2, "combo list holds " + std::to_string(count) + " items");
  bool one = false;
  bool two = false;
  for (WPARAM i = 0; i < count; ++i) {
    wchar_t item[64] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(app.Combo(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG,
                        kWaitMs, &ignored);
    one = one || std::wstring(item) == L"方法一";
    two = two || std::wstring(item) == L"方法二";
  }
  t.Check(one && two, "combo list lacks \"方法一\" or \"方法二\"");
  DWORD_PTR selected = 0;
  SendMessageTimeoutW(app.Combo(), CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &selected);
  t.Check(static_cast<LRESULT>(selected) == CB_ERR, "an item is selected at start");
  t.Check(app.MethodText().empty(), "method field is not empty at start");

  DWORD_PTR defaultId = 0;
  SendMessageTimeoutW(dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &defaultId);
  t.Check(HIWORD(defaultId) == DC_HASDEFID && LOWORD(defaultId) == IDOK,
          "default id " + std::to_string(LOWORD(defaultId)));
  t.Check(FocusedWindow(dialog) == app.StartButton(), "focus is not on Start at start");

  RECT workArea{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  CheckCentred(t, dialog, workArea, "main dialog");
}

HWND OpenAboutSeen(App& app, const std::string& how) {
  return WaitForDialog(app.Process().Id(), [](HWND w) { return TextOf(w) == L"关于 Wexal"; },
                       "About box after " + how + " in the system menu");
}

HWND OpenAbout(App& app) {
  PostMessageW(app.Dialog(), WM_SYSCOMMAND, 0x10, 0);
  return WaitForDialog(app.Process().Id(), [](HWND w) { return TextOf(w) == L"关于 Wexal"; },
                       "About box");
}

E2E_CASE("Dialog", "AboutBox") {
  ScratchFolder folder(t.setting.workDir, L"about");
  App app(folder.Path());
  HWND about = OpenAbout(app);
  t.Check(GetWindow(about, GW_OWNER) == app.Dialog(), "About box is not owned by the main dialog");
  t.Check(!IsWindowEnabled(app.Dialog()), "main dialog is not blocked while the About box is open");
  const DWORD style = StyleOf(about);
  t.Check((style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) ==
              (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
          "About style " + Hex(style));

  const auto children = ChildWindows(about);
  t.Require(children.size() == std::size(kAboutControls),
            std::to_string(children.size()) + " controls in the About box");
  const DialogUnits units(t.setting.wexalExe, 100);
  RECT client{};
  GetClientRect(about, &client);
  const RECT whole = units.Map(0, 0, 235, 55);
  t.Check(client.right == whole.right && client.bottom == whole.bottom,
          "About client area " + Describe(client) + ", 235 x 55 units give " + Describe(whole));
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlRow& row = kAboutControls[i];
    HWND control = children[i];
    const std::string where = "About control " + std::to_string(i + 1);
    t.Check(IsWindowEnabled(control), where + " is disabled");
    // An icon static takes the size of its icon.
    const bool icon = (row.style & SS_TYPEMASK) == SS_ICON && row.windowClass == std::wstring(L"Static");
    CheckControlAgainstRow(t, control, row, units, where, icon, icon);
  }
  t.Check(!TextOf(children[2]).empty(), "About box's second line is empty");
  {
    HMODULE module = LoadLibraryExW(t.setting.wexalExe.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(128), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), 0));
    RECT iconRect{};
    GetWindowRect(children[0], &iconRect);
    t.Check(IsIconShownAt(iconRect, icon), "the About box does not show icon group 128");
    if (icon != nullptr) DestroyIcon(icon);
    if (module != nullptr) FreeLibrary(module);
  }
  RECT owner{};
  GetWindowRect(app.Dialog(), &owner);
  CheckCentred(t, about, owner, "About box");

  PostClick(ChildById(about, IDOK));
  WaitUntilGone(about, "About box (OK)");
  t.Check(app.IsIdle(), "main dialog not back after the About box");

  about = OpenAbout(app);
  SetForegroundWindow(about);
  PressKey(VK_ESCAPE);
  WaitUntilGone(about, "About box (Esc)");
  t.Check(app.IsIdle() && app.Process().IsRunning(), "Esc in the About box did more than close it");

  about = OpenAbout(app);
  PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
  WaitUntilGone(about, "About box (close box)");
  t.Check(app.IsIdle() && app.Process().IsRunning(), "the About box's close box did more than close it");
}

// The system menu cannot be read from another process; it is used from the
// keyboard instead: opened as Alt+Space opens it, its last entry opens the
// About box. (Wine's menu does not act on the mnemonic A there.)
E2E_CASE("Dialog", "SystemMenuOpensAbout") {
  ScratchFolder folder(t.setting.workDir, L"system-menu");
  App app(folder.Path());
  for (int round = 1; round <= 2; ++round) {
    SetForegroundWindow(app.Dialog());
    PostMessageW(app.Dialog(), WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    t.Require(PollUntil([&] {
                HWND menu = FindWindowW(L"#32768", nullptr);
                return menu != nullptr && IsWindowVisible(menu);
              }),
              "Alt+Space shows no system menu");
    PressKey(VK_END);
    PressKey(VK_RETURN);
    HWND about = OpenAboutSeen(app, "End, Enter");
    PostClick(ChildById(about, IDOK));
    WaitUntilGone(about, "About box");
    t.Check(app.IsIdle(), "main dialog not back after the About box");
  }
}

// Every way to end the dialog ends the program.
struct Ending {
  const char* name;
  void (*act)(App&);
};

const Ending kEndings[] = {
    {"Esc", [](App& app) {
       SetForegroundWindow(app.Dialog());
       Synchronise(app.Dialog());
       PressKey(VK_ESCAPE);
     }},
    {"Exit button", [](App& app) { PostClick(app.ExitButton()); }},
    {"close box", [](App& app) { PostMessageW(app.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"Esc in the method field", [](App& app) {
       FocusControl(app.Dialog(), app.Combo());
       PressKey(VK_ESCAPE);
     }},
    {"Enter on the Exit button", [](App& app) {
       FocusControl(app.Dialog(), app.ExitButton());
       PressKey(VK_RETURN);
     }},
    {"Alt+F4", [](App& app) {
       SetForegroundWindow(app.Dialog());
       Synchronise(app.Dialog());
       PressChord(VK_MENU, VK_F4);
     }},
};

E2E_CASE("Dialog", "EndingsEndTheProgram") {
  ScratchFolder folder(t.setting.workDir, L"endings");
  for (const Ending& ending : kEndings) {
    App app(folder.Path());
    ending.act(app);
    t.Check(app.Process().WaitForExit(kWaitMs),
            std::string(ending.name) + ": the program did not end within 10 s");
  }
}

}  // namespace
