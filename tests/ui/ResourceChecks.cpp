#include "ResourceChecks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/win32/Win32.h"
#include "res/resource.h"

namespace {

constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr WORD kClassButton = 0x0080;
constexpr WORD kClassStatic = 0x0082;
constexpr WORD kClassComboBox = 0x0085;

struct Resource {
  const BYTE* data = nullptr;
  size_t size = 0;
};

Resource Find(const wchar_t* type, UINT id, WORD language) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
  if (found == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(module, found);
  return {static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(module, found)};
}

// A reader of a DLGTEMPLATEEX; any read past the end sets bad.
class TemplateReader {
 public:
  explicit TemplateReader(Resource r) : r_(r) {}
  bool bad = false;

  template <typename T>
  T Read() {
    T value{};
    if (at_ + sizeof(T) > r_.size) {
      bad = true;
      return value;
    }
    std::memcpy(&value, r_.data + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::wstring ReadString() {
    std::wstring text;
    for (WORD c = Read<WORD>(); c != 0 && !bad; c = Read<WORD>()) text.push_back(static_cast<wchar_t>(c));
    return text;
  }
  // A string, or "#n" for an ordinal n.
  std::wstring ReadStringOrOrdinal() {
    const WORD first = Read<WORD>();
    if (first == 0xFFFF) return L"#" + std::to_wstring(Read<WORD>());
    std::wstring text;
    for (WORD c = first; c != 0 && !bad; c = Read<WORD>()) text.push_back(static_cast<wchar_t>(c));
    return text;
  }
  void AlignToDword() { at_ = (at_ + 3) & ~size_t{3}; }

 private:
  Resource r_;
  size_t at_ = 0;
};

struct Control {
  int id;
  std::wstring windowClass;  // "#n": a predefined class by ordinal
  std::wstring text;
  short x, y, cx, cy;
  DWORD style;
  bool operator==(const Control&) const = default;
};

struct Dialog {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  std::wstring caption;
  WORD pointSize;
  WORD weight;
  BYTE italic;
  BYTE charset;
  std::wstring face;
  std::vector<Control> controls;
};

bool ReadDialog(Resource resource, Dialog& dialog) {
  TemplateReader in(resource);
  const WORD version = in.Read<WORD>();
  const WORD signature = in.Read<WORD>();
  if (version != 1 || signature != 0xFFFF) return false;
  in.Read<DWORD>();  // help id
  dialog.exStyle = in.Read<DWORD>();
  dialog.style = in.Read<DWORD>();
  const WORD count = in.Read<WORD>();
  dialog.x = in.Read<short>();
  dialog.y = in.Read<short>();
  dialog.cx = in.Read<short>();
  dialog.cy = in.Read<short>();
  in.ReadStringOrOrdinal();  // menu
  in.ReadStringOrOrdinal();  // class
  dialog.caption = in.ReadString();
  dialog.pointSize = in.Read<WORD>();
  dialog.weight = in.Read<WORD>();
  dialog.italic = in.Read<BYTE>();
  dialog.charset = in.Read<BYTE>();
  dialog.face = in.ReadString();
  for (WORD i = 0; i < count && !in.bad; ++i) {
    in.AlignToDword();
    Control c{};
    in.Read<DWORD>();  // help id
    const DWORD exStyle = in.Read<DWORD>();
    c.style = in.Read<DWORD>();
    c.x = in.Read<short>();
    c.y = in.Read<short>();
    c.cx = in.Read<short>();
    c.cy = in.Read<short>();
    c.id = static_cast<int>(in.Read<DWORD>());
    c.windowClass = in.ReadStringOrOrdinal();
    c.text = in.ReadStringOrOrdinal();
    const WORD extra = in.Read<WORD>();
    for (WORD b = 0; b < extra; ++b) in.Read<BYTE>();
    if (exStyle != 0) return false;
    dialog.controls.push_back(c);
  }
  return !in.bad;
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::wstring ClassName(WORD ordinal) { return L"#" + std::to_wstring(ordinal); }

std::string Describe(const Control& c) {
  return "control " + std::to_string(c.id) + " " + Utf8(c.windowClass) + " \"" + Utf8(c.text) + "\" at " +
         std::to_string(c.x) + "," + std::to_string(c.y) + " size " + std::to_string(c.cx) + "x" +
         std::to_string(c.cy) + " style " + Hex(c.style);
}

void CheckDialog(Checks& checks, UINT id, const Dialog& expected) {
  const std::string name = "dialog " + std::to_string(id);
  Dialog actual{};
  const Resource resource = Find(MAKEINTRESOURCEW(5), id, kChinesePrc);
  if (resource.data == nullptr || !ReadDialog(resource, actual)) {
    checks.Expect(false, name + " is a readable DIALOGEX in Chinese (PRC)");
    return;
  }
  checks.ExpectEqual(actual.style, expected.style, name + " style");
  checks.ExpectEqual(actual.exStyle, expected.exStyle, name + " extended style");
  checks.Expect(actual.x == expected.x && actual.y == expected.y && actual.cx == expected.cx && actual.cy == expected.cy,
                name + " position and size");
  checks.ExpectText(actual.caption, expected.caption, name + " caption");
  checks.ExpectEqual(actual.pointSize, expected.pointSize, name + " font size");
  checks.ExpectEqual(actual.weight, expected.weight, name + " font weight");
  checks.ExpectEqual(actual.italic, expected.italic, name + " font italic");
  checks.ExpectEqual(actual.charset, expected.charset, name + " font character set");
  checks.ExpectText(actual.face, expected.face, name + " font face");
  checks.ExpectEqual(actual.controls.size(), expected.controls.size(), name + " number of controls");
  for (size_t i = 0; i < actual.controls.size() && i < expected.controls.size(); ++i) {
    if (!(actual.controls[i] == expected.controls[i])) {
      checks.Expect(false, name + " control " + std::to_string(i + 1) + ": " + Describe(actual.controls[i]) +
                               ", expected " + Describe(expected.controls[i]));
    }
  }
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
  if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
    return L"<none>";
  }
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

}  // namespace

void ResourceCase(Checks& checks) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  const WORD normal = FW_NORMAL;
  CheckDialog(checks, IDD_WEXAL_DIALOG,
              {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_APPWINDOW,
               0, 0, 217, 116, L"Wexal", 9, normal, FALSE, DEFAULT_CHARSET, L"宋体",
               {
                   {IDOK, ClassName(kClassButton), L"开始", 115, 39, 50, 16, child | BS_DEFPUSHBUTTON | WS_TABSTOP},
                   {IDCANCEL, ClassName(kClassButton), L"退出", 115, 70, 50, 16, child | BS_PUSHBUTTON | WS_TABSTOP},
                   {IDC_COMBO_METHOD, ClassName(kClassComboBox), L"", 41, 40, 56, 30,
                    child | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
               }});
  CheckDialog(checks, IDD_ABOUTBOX,
              {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT, 0,
               0, 0, 235, 55, L"关于 Wexal", 9, normal, FALSE, DEFAULT_CHARSET, L"宋体",
               {
                   {-1, ClassName(kClassStatic), L"#128", 11, 17, 20, 20, child | SS_ICON},
                   {-1, ClassName(kClassStatic), L"Wexal 1.0 版", 40, 10, 119, 8, child | SS_LEFT | SS_NOPREFIX | WS_GROUP},
                   {-1, ClassName(kClassStatic), L"Intel HEX 转 16 位字地址格式", 40, 25, 119, 8, child | SS_LEFT | WS_GROUP},
                   {IDOK, ClassName(kClassButton), L"确定", 178, 7, 50, 16, child | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
               }});

  // The combo list's initial data: "方法二", then "方法一".
  const Resource init = Find(MAKEINTRESOURCEW(240), IDD_WEXAL_DIALOG, kChinesePrc);
  const BYTE expectedInit[] = {0xEA, 0x03, 0x43, 0x01, 8, 0, 0, 0, 0xB9, 0x65, 0xD5, 0x6C, 0x8C, 0x4E, 0, 0,
                               0xEA, 0x03, 0x43, 0x01, 8, 0, 0, 0, 0xB9, 0x65, 0xD5, 0x6C, 0x00, 0x4E, 0, 0,
                               0, 0};
  checks.Expect(init.data != nullptr && init.size == sizeof expectedInit &&
                    std::memcmp(init.data, expectedInit, sizeof expectedInit) == 0,
                "the combo list data of dialog 102 (type 240) holds 方法二 then 方法一");

  // String 101 lives in string block 7 (ids 96 to 111).
  checks.Expect(Find(MAKEINTRESOURCEW(6), IDS_ABOUTBOX / 16 + 1, kChinesePrc).data != nullptr,
                "string 101 is in Chinese (PRC)");
  const wchar_t* text = nullptr;
  const int length = ::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, reinterpret_cast<LPWSTR>(&text), 0);
  checks.ExpectText(std::wstring(text != nullptr ? text : L"", static_cast<size_t>(length > 0 ? length : 0)),
                    L"关于 Wexal(&A)...", "string 101");

  checks.Expect(Find(MAKEINTRESOURCEW(14), IDR_MAINFRAME, kChinesePrc).data != nullptr,
                "icon group 128 is in Chinese (PRC)");
  const HICON small = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0));
  const HICON large = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0));
  checks.Expect(small != nullptr && large != nullptr, "icon group 128 has 16 x 16 and 32 x 32 images");

  checks.Expect(Find(MAKEINTRESOURCEW(24), 1, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)).data != nullptr,
                "the manifest is resource 1 of type 24, language neutral");
  const Resource manifest = Find(MAKEINTRESOURCEW(24), 1, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  const std::string manifestText(reinterpret_cast<const char*>(manifest.data), manifest.size);
  checks.Expect(manifestText.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"") != std::string::npos &&
                    manifestText.find("processorArchitecture=\"x86\" publicKeyToken=\"6595b64144ccf1df\"") != std::string::npos,
                "the manifest asks for the common controls 6.0.0.0, x86");
  // System DPI aware, and no other awareness (no per-monitor entry).
  const size_t application = manifestText.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
  const size_t dpiAware = manifestText.find(
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>");
  checks.Expect(application != std::string::npos && dpiAware != std::string::npos && application < dpiAware &&
                    manifestText.find("</windowsSettings>", dpiAware) < manifestText.find("</application>", dpiAware),
                "the manifest declares the program system DPI aware");
  checks.Expect(manifestText.find("dpiAwareness") == std::string::npos && manifestText.find("PerMonitor") == std::string::npos,
                "the manifest declares no per-monitor DPI awareness");
  // The icon group's directory: a 6-byte header, then 14 bytes per image,
  // its width first.
  const Resource group = Find(MAKEINTRESOURCEW(14), IDR_MAINFRAME, kChinesePrc);
  std::vector<int> widths;
  for (size_t at = 6; group.data != nullptr && at + 14 <= group.size; at += 14) widths.push_back(group.data[at]);
  checks.Expect(widths == std::vector<int>{16, 32, 48}, "icon group 128 holds 16, 32 and 48 pixel images (48: 144 DPI)");

  const Resource version = Find(MAKEINTRESOURCEW(16), 1, kChinesePrc);
  checks.Expect(version.data != nullptr, "the version block is in Chinese (PRC)");
  if (version.data != nullptr) {
    const std::vector<BYTE> block(version.data, version.data + version.size);  // VerQueryValue wants writable memory
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength);
    checks.Expect(fixed != nullptr && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001 &&
                      fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x00000001,
                  "file and product version 1.0.0.1");
    checks.ExpectText(VersionString(block, L"InternalName"), L"Wexal.exe", "InternalName");
    checks.ExpectText(VersionString(block, L"OriginalFilename"), L"Wexal.exe", "OriginalFilename");
    checks.ExpectText(VersionString(block, L"FileVersion"), L"1.0.0.1", "FileVersion");
  }
}
