#include "DialogTemplate.h"

#include <cstring>

namespace e2e {
namespace {

// Walks the template's bytes; every read is bounds-checked.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Ok() const { return ok_; }

  WORD Word() {
    WORD value = 0;
    Copy(&value, sizeof value);
    return value;
  }
  DWORD Dword() {
    DWORD value = 0;
    Copy(&value, sizeof value);
    return value;
  }
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() {
    BYTE value = 0;
    Copy(&value, 1);
    return value;
  }
  std::wstring String() {
    std::wstring text;
    for (;;) {
      const WORD c = Word();
      if (!ok_ || c == 0) return text;
      text += static_cast<wchar_t>(c);
    }
  }
  NameOrOrdinal Name() {
    NameOrOrdinal name;
    const WORD first = Word();
    if (first == 0) return name;
    if (first == 0xFFFF) {
      name.ordinal = Word();
      return name;
    }
    name.text += static_cast<wchar_t>(first);
    name.text += String();
    return name;
  }
  void AlignDword() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
  void Skip(size_t count) { at_ += count; }

 private:
  void Copy(void* target, size_t count) {
    if (at_ + count > size_) {
      ok_ = false;
      return;
    }
    std::memcpy(target, data_ + at_, count);
    at_ += count;
  }

  const BYTE* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

TemplateItem ReadItem(Reader& reader, bool extended) {
  TemplateItem item;
  reader.AlignDword();
  if (extended) {
    reader.Dword();  // help id
    item.exStyle = reader.Dword();
    item.style = reader.Dword();
  } else {
    item.style = reader.Dword();
    item.exStyle = reader.Dword();
  }
  item.x = reader.Short();
  item.y = reader.Short();
  item.cx = reader.Short();
  item.cy = reader.Short();
  item.id = extended ? static_cast<int>(static_cast<LONG>(reader.Dword())) : reader.Short();
  item.windowClass = reader.Name();
  item.title = reader.Name();
  const WORD extra = reader.Word();
  reader.Skip(extra);
  return item;
}

DialogTemplate Parse(const BYTE* data, size_t size) {
  Reader reader(data, size);
  DialogTemplate dialog;
  const WORD version = reader.Word();
  const WORD signature = reader.Word();
  dialog.extended = version == 1 && signature == 0xFFFF;
  if (dialog.extended) {
    reader.Dword();  // help id
    dialog.exStyle = reader.Dword();
    dialog.style = reader.Dword();
  } else {
    dialog.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    dialog.exStyle = reader.Dword();
  }
  const WORD count = reader.Word();
  dialog.x = reader.Short();
  dialog.y = reader.Short();
  dialog.cx = reader.Short();
  dialog.cy = reader.Short();
  reader.Name();  // menu
  reader.Name();  // class
  dialog.title = reader.String();
  if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
    dialog.pointSize = reader.Word();
    if (dialog.extended) {
      dialog.weight = reader.Word();
      dialog.italic = reader.Byte();
      dialog.charset = reader.Byte();
    }
    dialog.typeface = reader.String();
  }
  for (WORD i = 0; i < count && reader.Ok(); ++i) dialog.items.push_back(ReadItem(reader, dialog.extended));
  return dialog;
}

struct Module {
  explicit Module(const std::wstring& exe)
      : handle(LoadLibraryExW(exe.c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~Module() {
    if (handle != nullptr) FreeLibrary(handle);
  }
  HMODULE handle;
};

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const std::wstring& exe, int id) {
  Module module(exe);
  if (module.handle == nullptr) return std::nullopt;
  HRSRC found = FindResourceW(module.handle, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module.handle, found);
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  if (data == nullptr) return std::nullopt;
  DialogTemplate dialog = Parse(data, SizeofResource(module.handle, found));
  dialog.language = ResourceLanguage(exe, MAKEINTRESOURCEW(5), id);
  return dialog;
}

std::wstring ClassName(const NameOrOrdinal& windowClass) {
  switch (windowClass.ordinal) {
    case 0x80: return L"Button";
    case 0x81: return L"Edit";
    case 0x82: return L"Static";
    case 0x83: return L"ListBox";
    case 0x84: return L"ScrollBar";
    case 0x85: return L"ComboBox";
    case -1: return windowClass.text;
    default: return L"#" + std::to_wstring(windowClass.ordinal);
  }
}

namespace {

BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR data) {
  *reinterpret_cast<WORD*>(data) = found;
  return FALSE;
}

}  // namespace

WORD ResourceLanguage(const std::wstring& exe, LPCWSTR type, int id) {
  Module module(exe);
  if (module.handle == nullptr) return 0;
  WORD language = 0;
  EnumResourceLanguagesW(module.handle, type, MAKEINTRESOURCEW(id), TakeLanguage,
                         reinterpret_cast<LONG_PTR>(&language));
  return language;
}

}  // namespace e2e
