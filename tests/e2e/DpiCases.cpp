// The main dialog and the About box at 96 and at 144 DPI: the system DPI is
// the Wine prefix's LogPixels (HKCU\Control Panel\Desktop), read by each
// process as it starts, so the case sets it before starting Wexal.exe each
// time and puts it back afterwards. The group runs in a prefix of its own
// whose stand-in for 宋体 is "AR PL SungtiL GB", a face that grows as SimSun
// does (12 -> 18 pixels).

#include <windows.h>

#include <cmath>
#include <optional>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "App.h"
#include "Harness.h"
#include "Ui.h"

namespace {

using namespace e2e;

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

// Sets the prefix's LogPixels and puts the earlier value back when it goes.
class SystemDpi {
 public:
  SystemDpi() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
        ERROR_SUCCESS) {
      earlier_ = value;
    }
  }
  ~SystemDpi() {
    if (earlier_) Set(*earlier_);
    else RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
  }
  SystemDpi(const SystemDpi&) = delete;
  SystemDpi& operator=(const SystemDpi&) = delete;

  static bool Set(DWORD dpi) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &dpi, sizeof dpi) == ERROR_SUCCESS;
  }

 private:
  std::optional<DWORD> earlier_;
};

// Reads other processes' windows in their own pixels: a thread that is not
// per-monitor aware would see a window of another DPI scaled to its own.
void ReadInRealPixels() {
  using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  if (set != nullptr) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
}

struct Layout {
  SIZE client{};
  RECT start{}, exit{}, combo{};  // in the dialog's client area
  RECT list{};                    // the combo box's list dropped down, in the same coordinates
  SIZE about{};                   // the About box's client area
};

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

// Opens the About box from the system menu, measures it and closes it.
SIZE AboutBoxSize(App& app) {
  PostMessageW(app.Dialog(), WM_SYSCOMMAND, 0x10, 0);
  HWND about = WaitForDialog(app.Process().Id(), [](HWND w) { return TextOf(w) == L"关于 Wexal"; }, "About box");
  const SIZE size = ClientSize(about);
  PostClick(ChildById(about, IDOK));
  WaitUntilGone(about, "About box");
  return size;
}

// The dropped-down list of the process's combo box, in the dialog's client
// coordinates; an empty rectangle when it does not show.
RECT DroppedList(App& app) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(app.Combo(), CB_SHOWDROPDOWN, TRUE, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);
  RECT list{};
  PollUntil([&] {
    for (HWND window : TopLevelWindows(app.Process().Id())) {
      if (ClassOf(window) != L"ComboLBox") continue;
      GetWindowRect(window, &list);
      MapWindowPoints(HWND_DESKTOP, app.Dialog(), reinterpret_cast<POINT*>(&list), 2);
      return true;
    }
    return false;
  });
  SendMessageTimeoutW(app.Combo(), CB_SHOWDROPDOWN, FALSE, 0, SMTO_ABORTIFHUNG, kWaitMs, &result);
  return list;
}

Layout Measure(DWORD dpi, const std::wstring& folder) {
  if (!SystemDpi::Set(dpi)) throw CaseAborted{"cannot set LogPixels"};
  App app(folder);
  Layout layout;
  layout.client = ClientSize(app.Dialog());
  layout.start = RectInParent(app.StartButton());
  layout.exit = RectInParent(app.ExitButton());
  layout.combo = RectInParent(app.Combo());
  layout.list = DroppedList(app);
  layout.about = AboutBoxSize(app);
  return layout;
}

std::string Show(const SIZE& size) { return std::to_string(size.cx) + "x" + std::to_string(size.cy); }

// Within 3% of 1.5 times the 96-DPI length (and at least a pixel of slack
// for small lengths, which the dialog units round).
bool ScalesBy1_5(long at96, long at144) {
  const double want = 1.5 * static_cast<double>(at96);
  return std::fabs(static_cast<double>(at144) - want) <= std::fmax(0.03 * want, 1.0);
}

E2E_CASE("Dpi", "ClientSizeScales") {
  ReadInRealPixels();
  const SystemDpi restore;
  const Layout at96 = Measure(96, t.setting.workDir);
  const Layout at144 = Measure(144, t.setting.workDir);
  t.Note("client area " + Show(at96.client) + " at 96 DPI, " + Show(at144.client) + " at 144 DPI; About box " +
         Show(at96.about) + ", " + Show(at144.about));
  t.Check(ScalesBy1_5(at96.client.cx, at144.client.cx) && ScalesBy1_5(at96.client.cy, at144.client.cy),
          "client area " + Show(at144.client) + " at 144 DPI is not 1.5 times " + Show(at96.client) + " within 3%");
  t.Check(ScalesBy1_5(at96.about.cx, at144.about.cx) && ScalesBy1_5(at96.about.cy, at144.about.cy),
          "About box " + Show(at144.about) + " at 144 DPI is not 1.5 times " + Show(at96.about) + " within 3%");
  const auto where = [&](const char* name, const RECT& a, const RECT& b) {
    return std::string(name) + " at " + Describe(b) + " at 144 DPI, " + Describe(a) + " at 96 DPI";
  };
  for (const auto& [name, a, b] : {std::tuple{"Start", at96.start, at144.start}, std::tuple{"Exit", at96.exit, at144.exit}}) {
    t.Check(ScalesBy1_5(a.left, b.left) && ScalesBy1_5(a.top, b.top) && ScalesBy1_5(a.right, b.right) &&
                ScalesBy1_5(a.bottom, b.bottom),
            where(name, a, b));
  }
  // The combo box's field is as high as its font and fixed borders make it,
  // so its place and width scale, its height only grows.
  const RECT& a = at96.combo;
  const RECT& b = at144.combo;
  t.Check(ScalesBy1_5(a.left, b.left) && ScalesBy1_5(a.top, b.top) && ScalesBy1_5(a.right, b.right) &&
              b.bottom - b.top > a.bottom - a.top,
          where("the combo box", a, b));
  // Its list drops down under the field, as wide as it.
  for (const auto& [combo, list] : {std::pair{at96.combo, at96.list}, std::pair{at144.combo, at144.list}}) {
    t.Check(list.left == combo.left && list.right == combo.right && std::abs(list.top - combo.bottom) <= 1 &&
                list.bottom > list.top,
            "the list at " + Describe(list) + " is not under the field at " + Describe(combo));
  }
}

}  // namespace
