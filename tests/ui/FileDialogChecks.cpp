#include "FileDialogChecks.h"

#include <string>
#include <vector>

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
