#include "FileDialogChecks.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "Script.h"
#include "TestWindows.h"
#include "framework/win32/FileDialog.h"

using namespace std::string_literals;

namespace {

struct Row {
  const char* what;
  std::wstring result;  // the buffer's contents, NULs included
  WORD fileOffset;      // where the (first) name starts
  DWORD bufferSize;     // nMaxFile
  std::vector<std::wstring> paths;
};

}  // namespace

void FileDialogResultCase(Checks& checks) {
  const Row rows[] = {
      {"one file", L"C:\\a\\prog.hex\0\0"s, 5, 4000, {L"C:\\a\\prog.hex"}},
      {"three files", L"C:\\a\0x.hex\0y.hex\0z.hex\0\0"s, 5, 4000,
       {L"C:\\a\\x.hex", L"C:\\a\\y.hex", L"C:\\a\\z.hex"}},
      {"one file in a drive root", L"C:\\x.hex\0\0"s, 3, 4000, {L"C:\\x.hex"}},
      {"two files in a drive root: doubled backslash", L"C:\\\0x.hex\0y.hex\0\0"s, 4, 4000,
       {L"C:\\\\x.hex", L"C:\\\\y.hex"}},
      {"a path that fills the buffer to its end", L"C:\\abcde"s, 3, 8, {L"C:\\abcde"}},
      {"names that run to the buffer's end", L"C:\\a\0x.hex\0yy"s, 5, 13, {L"C:\\a\\x.hex", L"C:\\a\\yy"}},
  };
  for (const Row& row : rows) {
    std::vector<wchar_t> buffer(row.bufferSize, L'\0');
    row.result.copy(buffer.data(), buffer.size());
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    dialog.m_ofn.lpstrFile = buffer.data();
    dialog.m_ofn.nMaxFile = row.bufferSize;
    dialog.m_ofn.nFileOffset = row.fileOffset;

    std::vector<std::wstring> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos != nullptr && paths.size() <= row.paths.size();) {
      const CString path = dialog.GetNextPathName(pos);
      paths.emplace_back(path.begin(), path.end());
    }
    if (paths != row.paths) {
      std::string got;
      for (const std::wstring& path : paths) got += " \"" + Utf8(path) + "\"";
      checks.Expect(false, std::string(row.what) + ": got" + got);
    }
  }
}

namespace {

constexpr DWORD kBufferSize = 4000;
constexpr wchar_t kCanary = 0xCAFE;  // fills the memory just past the buffer

// "f0000.hex" and so on: names of one length.
std::wstring NumberedName(size_t i) {
  wchar_t name[16];
  std::swprintf(name, 16, L"f%04u.hex", static_cast<unsigned>(i));
  return name;
}

struct BufferRow {
  const char* what;
  size_t extraNames;  // beyond as many as the buffer holds; SIZE_MAX: cancel instead
  size_t factor;      // names times this
  INT_PTR result;
  bool didNotFit;
};

}  // namespace

// The buffer of kBufferSize characters is followed by canaries, so that a
// dialog writing past its end is seen. The names need not exist: the dialog
// asks for no existing files.
void FileDialogBufferCase(Checks& checks) {
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  std::wstring start(folder);
  if (start.size() > 3 && start.back() == L'\\') start.pop_back();
  const size_t full = (kBufferSize - (start.size() + 1) - 1) / (NumberedName(0).size() + 1);
  const BufferRow rows[] = {
      {"as many names as fit", 0, 1, IDOK, false},
      {"one name more", 1, 1, IDCANCEL, true},
      {"four times as many", 0, 4, IDCANCEL, true},
      {"cancelled", SIZE_MAX, 1, IDCANCEL, false},
  };
  for (const BufferRow& row : rows) {
    const bool cancel = row.extraNames == SIZE_MAX;
    const size_t count = (full + (cancel ? 0 : row.extraNames)) * row.factor;
    std::wstring typed;
    for (size_t i = 0; i < count; ++i) typed += (i > 0 ? L" \"" : L"\"") + NumberedName(i) + L"\"";

    std::vector<wchar_t> memory(2 * kBufferSize, kCanary);
    memory[0] = L'\0';
    CFileDialog dialog(TRUE, u"txt", nullptr, OFN_ALLOWMULTISELECT, u"*.txt||");
    dialog.m_ofn.lpstrFile = memory.data();
    dialog.m_ofn.nMaxFile = kBufferSize;
    dialog.m_ofn.lpstrInitialDir = start.c_str();

    Script script;
    script.Then("type the names and confirm", [&] {
      HWND fileDialog = FindFileDialog(nullptr);
      if (fileDialog == nullptr) return false;
      ::SetWindowTextW(FileNameField(fileDialog), typed.c_str());
      PostClick(fileDialog, cancel ? IDCANCEL : IDOK);
      return true;
    });
    script.Start();
    const INT_PTR result = dialog.DoModal();
    script.Stop();

    const std::string what = std::string(row.what) + " (" + std::to_string(count) + "): ";
    if (script.Failed()) checks.Expect(false, what + script.Failure());
    checks.Expect(result == row.result, what + "DoModal gave " + std::to_string(result));
    checks.Expect(dialog.SelectionDidNotFit() == row.didNotFit, what + "SelectionDidNotFit is wrong");
    const auto written = std::find_if(memory.begin() + kBufferSize, memory.end(), [](wchar_t c) { return c != kCanary; });
    checks.Expect(written == memory.end(), what + "the dialog wrote past the buffer");
    checks.Expect(dialog.m_ofn.lpstrFile == memory.data(), what + "the dialog's buffer is not the caller's");
    if (result != IDOK) continue;
    size_t paths = 0;
    bool right = true;
    for (POSITION pos = dialog.GetStartPosition(); pos != nullptr; ++paths) {
      const CString path = dialog.GetNextPathName(pos);
      right = right && std::wstring(path.begin(), path.end()) == start + L"\\" + NumberedName(paths);
    }
    checks.Expect(paths == count && right, what + std::to_string(paths) + " paths read back, all right: " +
                                               (right ? "yes" : "no"));
  }
}
