#pragma once
// The compiled dialog templates of an executable (RT_DIALOG), read from the
// file as data: styles the live controls change, fonts and the exact layout
// in dialog units.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A string or an ordinal, as templates name classes, texts and menus.
struct NameOrOrdinal {
  std::wstring text;
  int ordinal = -1;  // -1: the text is meant
};

struct TemplateItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;  // -1 for the usual "no id"
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::wstring title;
  WORD pointSize = 0;
  WORD weight = 0;  // extended templates only
  BYTE italic = 0;
  BYTE charset = 0;
  std::wstring typeface;
  std::vector<TemplateItem> items;
  WORD language = 0;
};

// Reads dialog template id from the executable; nothing if it has none.
std::optional<DialogTemplate> ReadDialogTemplate(const std::wstring& exe, int id);

// The class of a template item as a name ("Button", "Static", "ComboBox", ...).
std::wstring ClassName(const NameOrOrdinal& windowClass);

// The language of the first resource of type/id in the executable, or 0.
WORD ResourceLanguage(const std::wstring& exe, LPCWSTR type, int id);

}  // namespace e2e
