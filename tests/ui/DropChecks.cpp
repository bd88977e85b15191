#include "DropChecks.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "Session.h"
#include "framework/FileException.h"

namespace {

using namespace uitest;

// A DROPFILES block as the shell makes one: the header, then the wide paths,
// each with its NUL, and one more NUL.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

void PostDrop(HWND window, const std::vector<std::wstring>& paths) {
  ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
}

std::wstring FoldersText(const std::vector<std::wstring>& folders) {
  std::wstring text = L"文件夹不能转换：";
  for (const std::wstring& folder : folders) text += L"\n" + folder;
  return text;
}

struct Box {
  std::wstring text;
  BoxIcon icon;
};

// One drop: what lies in the data folder, what is dropped, and what must
// follow. Names ending in a backslash are folders.
struct DropRow {
  const char* what;
  std::wstring method;
  std::vector<std::wstring> made;     // created in the data folder before the drop
  std::vector<std::wstring> dropped;  // their paths are dropped, in this order
  std::vector<std::wstring> held;     // held open with no sharing during the drop
  std::vector<std::wstring> outputs;  // written, holding the method's output
  std::vector<std::wstring> absent;   // not written
};

// The messages a row must show, in order, built from the data folder.
std::vector<Box> ExpectedBoxes(const DropRow& row, const std::wstring& data) {
  std::vector<Box> boxes;
  if (row.method.empty()) return {{L"请选择方法", BoxIcon::exclamation}};
  std::vector<std::wstring> folders;
  bool anyFile = false;
  for (const std::wstring& name : row.dropped) {
    if (name.back() == L'\\') folders.push_back(data + L"\\" + name.substr(0, name.size() - 1));
    else anyFile = true;
  }
  if (!folders.empty()) boxes.push_back({FoldersText(folders), BoxIcon::exclamation});
  if (!anyFile) return boxes;
  for (const std::wstring& name : row.dropped) {
    if (name.find(L"bad") == 0) boxes.push_back({L"请选择正确格式的文件", BoxIcon::exclamation});
    for (const std::wstring& held : row.held) {
      if (held != name) continue;
      const std::wstring path = data + L"\\" + name;
      const CString message =
          CFileException(CFileException::Cause::sharingViolation, CString(path.begin(), path.end())).GetErrorMessage();
      boxes.push_back({std::wstring(message.begin(), message.end()), BoxIcon::stop});
      return boxes;  // a file error ends the batch
    }
  }
  boxes.push_back({L"转换完成！", BoxIcon::exclamation});
  return boxes;
}

// Sixty names of 100 characters: over 6000 characters of paths in one drop,
// more than Start's file-name buffer takes.
std::vector<std::wstring> ManyLongNames() {
  std::vector<std::wstring> names;
  for (int i = 0; i < 60; ++i) names.push_back(std::to_wstring(100 + i) + std::wstring(93, L'n') + L".hex");
  return names;
}

std::vector<std::wstring> Outputs(const std::vector<std::wstring>& names) {
  std::vector<std::wstring> outputs;
  for (const std::wstring& name : names) outputs.push_back(name.substr(0, name.size() - 4) + L"_converted.txt");
  return outputs;
}

std::vector<DropRow> Rows() {
  const std::vector<std::wstring> many = ManyLongNames();
  return {
      {"two files, method 1", L"方法一", {L"a.hex", L"b.hex"}, {L"b.hex", L"a.hex"}, {},
       {L"a_converted.txt", L"b_converted.txt"}, {L"a_converted2.txt"}},
      {"a folder and a file, method 2", L"方法二", {L"sub\\", L"a.hex"}, {L"sub\\", L"a.hex"}, {},
       {L"a_converted2.txt"}, {L"sub_converted2.txt", L"a_converted.txt"}},
      {"a file between two folders, method 1", L"方法一", {L"one\\", L"two\\", L"a.hex"},
       {L"one\\", L"a.hex", L"two\\"}, {}, {L"a_converted.txt"}, {}},
      {"only folders: their message and nothing else", L"方法一", {L"one\\", L"two\\"}, {L"one\\", L"two\\"}, {},
       {}, {L"one_converted.txt"}},
      {"no method: asked for one, nothing converted", L"", {L"sub\\", L"a.hex"}, {L"sub\\", L"a.hex"}, {}, {},
       {L"a_converted.txt", L"a_converted2.txt"}},
      {"a method text that is neither: nothing converted, completion shown", L"方法三", {L"a.hex"}, {L"a.hex"}, {},
       {}, {L"a_converted.txt", L"a_converted2.txt"}},
      {"a format failure goes on, a file error ends the batch", L"方法一",
       {L"bad.hex", L"a.hex", L"held.hex", L"c.hex"}, {L"bad.hex", L"a.hex", L"held.hex", L"c.hex"}, {L"held.hex"},
       {L"a_converted.txt"}, {L"c_converted.txt", L"held_converted.txt"}},
      {"sixty files with long names in one drop", L"方法一", many, many, {}, Outputs(many), {}},
  };
}

const std::string kBadInput = "not a record\r\n";

void RunRow(Checks& checks, const DropRow& row) {
  WorkFolder folder;
  for (const std::wstring& name : row.made) {
    if (name.back() == L'\\') e2e::MakeFolder(folder.data + L"\\" + name.substr(0, name.size() - 1));
    else e2e::WriteBytes(folder.data + L"\\" + name, name.find(L"bad") == 0 ? kBadInput : kInput);
  }
  std::vector<HANDLE> holds;
  for (const std::wstring& name : row.held) {
    holds.push_back(::CreateFileW((folder.data + L"\\" + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  ::SetCurrentDirectoryW(folder.start.c_str());
  std::vector<std::wstring> paths;
  for (const std::wstring& name : row.dropped) {
    paths.push_back(folder.data + L"\\" + (name.back() == L'\\' ? name.substr(0, name.size() - 1) : name));
  }
  const std::vector<Box> expected = ExpectedBoxes(row, folder.data);
  const std::string what = std::string(row.what) + ": ";

  Session session;
  std::vector<MessageBoxFacts> seen;
  session.script.Then("the dialog takes drops; choose the method and drop", [&] {
    checks.Expect((::GetWindowLongW(session.main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0,
                  what + "the main dialog accepts dropped files");
    ::SetWindowTextW(::GetDlgItem(session.main, IDC_COMBO_METHOD), row.method.c_str());
    PostDrop(session.main, paths);
    return true;
  });
  HWND shown = nullptr;
  for (size_t i = 0; i < expected.size(); ++i) {
    session.script.Then("message " + std::to_string(i + 1), [&] {
      HWND box = FindMessageBox(session.main);
      if (box == nullptr || box == shown) return false;
      shown = box;
      seen.push_back(ReadMessageBox(box));
      PostClick(box, IDOK);
      return true;
    });
    session.script.Then("the message closes", [&] { return !::IsWindow(shown); });
  }
  session.script.Then("the dialog takes input again", [&] { return ::IsWindowEnabled(session.main) != 0; });
  // Nothing more follows: a quarter of a second with no message box.
  session.script.Then("no further message", [&, ticks = 0]() mutable {
    if (FindMessageBox(session.main) != nullptr) {
      checks.Expect(false, what + "a message box more than expected: " + Utf8(ReadMessageBox(FindMessageBox(session.main)).text));
      PostClick(FindMessageBox(session.main), IDOK);
    }
    return ++ticks > 12;
  });
  session.script.Then("check the files and the current directory", [&] {
    for (const std::wstring& name : row.outputs) {
      checks.Expect(e2e::ReadBytes(folder.data + L"\\" + name) ==
                        (row.method == L"方法一" ? kMethod1Output : kMethod2Output),
                    what + Utf8(name) + " holds the conversion");
    }
    for (const std::wstring& name : row.absent) {
      checks.Expect(!e2e::Exists(folder.data + L"\\" + name), what + Utf8(name) + " was written");
    }
    checks.ExpectText(CurrentDirectory(), folder.start, what + "the current directory after the drop");
    return true;
  });
  session.End();
  session.Run(checks);
  for (HANDLE hold : holds) ::CloseHandle(hold);

  checks.ExpectEqual(seen.size(), expected.size(), what + "number of messages");
  for (size_t i = 0; i < seen.size() && i < expected.size(); ++i) {
    CheckBox(checks, seen[i], session.main, expected[i].text, expected[i].icon, what + "message " + std::to_string(i + 1));
  }
}

}  // namespace

void DropCase(Checks& checks) {
  for (const DropRow& row : Rows()) RunRow(checks, row);
}

// A drop while a message box, the file dialog or the About box is open is
// finished and ignored: no second batch starts, then or later.
void DropWhileBusyCase(Checks& checks) {
  WorkFolder folder;
  const std::wstring input = folder.data + L"\\prog.hex";
  const std::wstring dropped = folder.data + L"\\dropped.hex";
  e2e::WriteBytes(input, kInput);
  e2e::WriteBytes(dropped, kInput);
  const std::wstring droppedOutput = folder.data + L"\\dropped_converted.txt";

  Session session;
  std::vector<std::wstring> texts;
  const auto dismissBox = [&](const char* what) {
    session.script.Then(what, [&] {
      HWND box = FindMessageBox(session.main);
      if (box == nullptr) return false;
      texts.push_back(ReadMessageBox(box).text);
      PostDrop(session.main, {dropped});  // arrives while the box is open
      PostClick(box, IDOK);
      return true;
    });
    session.script.Then("the message closes", [&] { return FindMessageBox(session.main) == nullptr && ::IsWindowEnabled(session.main); });
  };

  // Start with no method: a drop while its message is open.
  session.script.Then("Start with no method", [&] {
    PostClick(session.main, IDOK);
    return true;
  });
  dismissBox("the request for a method; drop onto the dialog");

  // Start with method 1: a drop while the file dialog is open, another while
  // the completion message is open.
  session.script.Then("Start with method 1", [&] {
    ::SetWindowTextW(::GetDlgItem(session.main, IDC_COMBO_METHOD), L"方法一");
    PostClick(session.main, IDOK);
    return true;
  });
  session.script.Then("drop while the file dialog is open; choose the file", [&] {
    HWND dialog = FindFileDialog(session.main);
    if (dialog == nullptr) return false;
    PostDrop(session.main, {dropped});
    ::SetWindowTextW(FileNameField(dialog), input.c_str());
    PostClick(dialog, IDOK);
    return true;
  });
  dismissBox("the completion message; drop onto the dialog");

  // The About box: a drop while it is open.
  session.script.Then("open the About box", [&] {
    ::PostMessageW(session.main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    return true;
  });
  session.script.Then("drop while the About box is open; close it", [&] {
    HWND about = FindDialog(kAboutCaption);
    if (about == nullptr) return false;
    PostDrop(session.main, {dropped});
    PostClick(about, IDOK);
    return true;
  });
  session.script.Then("no batch follows the ignored drops", [&, ticks = 0]() mutable {
    HWND box = FindMessageBox(session.main);
    if (box != nullptr) {
      texts.push_back(ReadMessageBox(box).text);
      PostClick(box, IDOK);
    }
    return ++ticks > 12 && FindDialog(kAboutCaption) == nullptr;
  });
  session.script.Then("a drop onto the idle dialog still converts", [&] {
    checks.Expect(!e2e::Exists(droppedOutput), "an ignored drop converted its file");
    PostDrop(session.main, {dropped});
    return true;
  });
  session.script.Then("its completion message", [&] {
    HWND box = FindMessageBox(session.main);
    if (box == nullptr) return false;
    texts.push_back(ReadMessageBox(box).text);
    PostClick(box, IDOK);
    return true;
  });
  session.script.Then("the message closes", [&] { return FindMessageBox(session.main) == nullptr && ::IsWindowEnabled(session.main); });
  session.End();
  session.Run(checks);

  checks.Expect(texts == std::vector<std::wstring>{L"请选择方法", L"转换完成！", L"转换完成！"},
                "the messages are the request for a method and two completions, nothing for the ignored drops (" +
                    std::to_string(texts.size()) + " seen)");
  checks.Expect(e2e::ReadBytes(folder.data + L"\\prog_converted.txt") == kMethod1Output, "Start converted prog.hex");
  checks.Expect(e2e::ReadBytes(droppedOutput) == kMethod1Output, "the drop onto the idle dialog converted its file");
}
