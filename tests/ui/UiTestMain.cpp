// wexal-ui-test: runs the real main dialog, About box and Start command inside
// this process, under an application object of its own, and checks what can
// only be seen from inside: the system menu, the window's icons, the drag
// icon, the owner and placement of each window, the message boxes, and a
// conversion through the real open-file dialog. Needs a display (under Wine:
// see run-ui-test.sh). Prints one line per case; exit code 0 if all passed.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Checks.h"
#include "DropChecks.h"
#include "FileDialogChecks.h"
#include "ResourceChecks.h"
#include "Session.h"
#include "Script.h"
#include "TestWindows.h"
#include "framework/FileException.h"
#include "framework/String.h"
#include "framework/win32/WinApp.h"
#include "tests/e2e/Files.h"
#include "res/resource.h"
#include "ui/WexalDlg.h"

namespace {

using namespace uitest;

// --- cases ---------------------------------------------------------------

void MainDialogCase(Checks& checks) {
  // The Session constructor has already queued the wait for the main dialog. The code below only
  // queues more steps; they run inside session.Run, so locals captured by reference must live
  // until it returns.
  Session session;
  session.Shot(L"main");
  session.script.Then("inspect the main dialog", [&] {
    HWND main = session.main;
    HWND combo = ::GetDlgItem(main, IDC_COMBO_METHOD);
    HWND start = ::GetDlgItem(main, IDOK);

    std::vector<std::wstring> items;
    const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[64] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      items.push_back(item);
    }
    // Either order of the two entries passes, but a missing, extra or repeated entry fails.
    checks.Expect(items == std::vector<std::wstring>{L"方法一", L"方法二"} ||
                      items == std::vector<std::wstring>{L"方法二", L"方法一"},
                  "the combo box lists exactly 方法一 and 方法二");
    checks.ExpectText(TextOf(combo), L"", "the combo box's text at start");
    checks.Expect(::SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR, "no combo item is selected at start");
    checks.Expect(::GetFocus() == start, "the focus is on Start");
    // DM_GETDEFID answers with DC_HASDEFID in the high word and the button's id in the low word,
    // so both halves are checked.
    const LRESULT defId = ::SendMessageW(main, DM_GETDEFID, 0, 0);
    checks.Expect(HIWORD(defId) == DC_HASDEFID && LOWORD(defId) == IDOK, "Start is the default button");
    checks.Expect(CentredOver(WindowRect(main), WorkAreaOf(main)), "the main dialog is centred on the screen");
    checks.Expect((::GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0, "the main dialog has WS_EX_APPWINDOW");

    // FALSE asks for the window's own copy of the menu; TRUE would reset it to the standard one
    // and lose the added entries. Positions count from 0, so with 9 entries the separator is at 7
    // and About at 8.
    HMENU menu = ::GetSystemMenu(main, FALSE);
    const int entries = ::GetMenuItemCount(menu);
    MENUITEMINFOW separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(menu, static_cast<UINT>(entries - 2), TRUE, &separator);
    checks.Expect(entries >= 2 && (separator.fType & MFT_SEPARATOR) != 0,
                  "the system menu's last but one entry is a separator");
    wchar_t about[64] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(entries - 1), about, 64, MF_BYPOSITION);
    checks.ExpectText(about, L"关于 Wexal(&A)...", "the system menu's last entry");
    checks.Expect(::GetMenuItemID(menu, entries - 1) == IDM_ABOUTBOX, "the About entry's command is 0x10");

    // LoadIconW returns a shared handle, the same one for repeated loads of this resource, so the
    // checks below can compare handles instead of pixels. A shared icon must not be destroyed
    // here.
    const HICON appIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    const auto bigIcon = reinterpret_cast<HICON>(::SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    const auto smallIcon = reinterpret_cast<HICON>(::SendMessageW(main, WM_GETICON, ICON_SMALL, 0));
    const auto dragIcon = reinterpret_cast<HICON>(::SendMessageW(main, WM_QUERYDRAGICON, 0, 0));
    checks.Expect(appIcon != nullptr, "icon group 128 loads");
    checks.Expect(bigIcon == appIcon && smallIcon == appIcon, "icon 128 is the window's big and small icon");
    checks.Expect(dragIcon == appIcon, "the drag icon is icon 128");
    // GetIconInfo creates new bitmaps that the caller has to delete. A monochrome icon has no
    // colour bitmap, hence the use of the mask. If the call fails, bmWidth stays 0 and the size
    // check fails.
    ICONINFO info{};
    BITMAP bitmap{};
    if (::GetIconInfo(appIcon, &info)) {
      ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
    checks.Expect(bitmap.bmWidth == ::GetSystemMetrics(SM_CXICON), "the icon has the system's icon size");

    ::SendDlgItemMessageW(main, IDC_COMBO_METHOD, CB_SHOWDROPDOWN, TRUE, 0);
    checks.Expect(::SendDlgItemMessageW(main, IDC_COMBO_METHOD, CB_GETDROPPEDSTATE, 0, 0) != 0, "the list drops down");
    return true;
  });
  // The previous step leaves the list dropped down so that this shot shows it; the next step
  // closes it again.
  session.Shot(L"main-list");
  session.script.Then("close the list, press F1", [&] {
    HWND main = session.main;
    ::SendDlgItemMessageW(main, IDC_COMBO_METHOD, CB_SHOWDROPDOWN, FALSE, 0);
    // F1: there is no help file, so nothing happens and the dialog stays.
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.hItemHandle = ::GetDlgItem(main, IDOK);
    ::SendMessageW(main, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    // A count of 1 means that the main dialog is the thread's only visible dialog, so a help or
    // error window would fail this check.
    checks.Expect(ThreadDialogs().size() == 1 && ::IsWindowVisible(main), "F1 opens nothing and the dialog stays");
    return true;
  });
  // The key is posted because a sent message would go straight to the focused control's window
  // procedure and bypass the message loop, where dialog keys are translated.
  session.script.Then("press Esc", [&] {
    // Esc, as the dialog manager sees it.
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  const INT_PTR result = session.Run(checks);
  checks.Expect(result == IDCANCEL, "Esc ends the dialog with IDCANCEL");
}

void AboutBoxCase(Checks& checks) {
  Session session;
  // Filled in by the step that waits for the box and read by the later ones, so it has to be
  // declared outside the lambdas.
  HWND about = nullptr;
  // Posting lets this step return before the box opens. If the box's modal loop ran inside the
  // step, inTick_ would stay set and every later tick would return at once, leaving nothing to
  // press OK.
  session.script.Then("choose About in the system menu", [&] {
    ::PostMessageW(session.main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    return true;
  });
  session.script.Then("the About box appears", [&] {
    about = FindDialog(kAboutCaption);
    return about != nullptr;
  });
  session.Shot(L"about");
  session.script.Then("inspect the About box", [&] {
    checks.Expect(::GetWindow(about, GW_OWNER) == session.main, "the About box is owned by the main dialog");
    checks.Expect(!::IsWindowEnabled(session.main), "the main dialog is disabled while the About box is open");
    checks.Expect(CentredOver(WindowRect(about), WindowRect(session.main)), "the About box is centred over the main dialog");
    // GW_CHILD gives the child at the top of the Z order, normally the first control in the
    // template. This check therefore depends on the icon staying first there.
    HWND icon = ::GetWindow(about, GW_CHILD);
    checks.Expect(icon != nullptr && ::SendMessageW(icon, STM_GETICON, 0, 0) != 0, "the About box shows the icon");
    PostClick(about, IDOK);
    return true;
  });
  // Waiting for the main dialog to be enabled again, and not just for the box to vanish, keeps the
  // next command from reaching a dialog that is still disabled.
  session.script.Then("OK closes the About box", [&] { return FindDialog(kAboutCaption) == nullptr && ::IsWindowEnabled(session.main); });
  session.script.Then("choose Close in the system menu", [&] {
    ::PostMessageW(session.main, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  });
  const INT_PTR result = session.Run(checks);
  checks.Expect(result == IDCANCEL, "Close in the system menu ends the dialog with IDCANCEL");
}

void NoMethodCase(Checks& checks) {
  Session session;
  MessageBoxFacts box;
  // The editable field is a child window of the combo box, so it is fetched with GW_CHILD. It gets
  // the focus first, then the posted Enter, which the dialog's loop should turn into the default
  // button's command.
  session.script.Then("press Enter in the combo box's empty field", [&] {
    HWND edit = ::GetWindow(::GetDlgItem(session.main, IDC_COMBO_METHOD), GW_CHILD);
    ::SetFocus(edit);
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    return true;
  });
  // ExpectMessageBox reads the box and presses OK in a single step. This separate wait makes sure
  // the box is open, and still open, when the shot is taken.
  session.script.Then("the message appears", [&] { return FindMessageBox(session.main) != nullptr; });
  session.Shot(L"no-method");
  session.ExpectMessageBox(&box);
  session.script.Then("no file dialog", [&] {
    checks.Expect(FindFileDialog(session.main) == nullptr, "no file dialog is shown");
    checks.Expect(::IsWindowVisible(session.main) != 0, "the dialog stays open");
    return true;
  });
  session.End();
  session.Run(checks);
  // The dialog has ended by now, so session.main is a stale handle. It still serves here because
  // it is only compared with the owner recorded while the box was open.
  CheckBox(checks, box, session.main, L"请选择方法", BoxIcon::exclamation, "the missing-method message");
}

// Picks method, presses Start, types each of typed into the file dialog's
// name field and confirms it, then expects one message box.
void RunBatch(Checks& checks, Session& session, const std::wstring& method, const std::vector<std::wstring>& typed,
              MessageBoxFacts* box, std::function<void()> whileBoxIsOpen = nullptr, const std::wstring& shots = L"") {
  // The steps run after RunBatch has returned, when temporaries passed as arguments are gone. The
  // method, typed texts and callback are therefore copied into the lambdas, while session, checks
  // and *box are kept by reference or pointer and must outlive session.Run.
  session.script.Then("choose the method and press Start", [&session, method] {
    ::SetWindowTextW(::GetDlgItem(session.main, IDC_COMBO_METHOD), method.c_str());
    PostClick(session.main, IDOK);
    return true;
  });
  // Returning false makes the timer poll again. The checks come after that test, so they run once,
  // on the tick that finds the dialog.
  session.script.Then("the file dialog appears", [&session, &checks] {
    HWND dialog = FindFileDialog(session.main);
    if (dialog == nullptr) return false;
    HWND readOnly = ::GetDlgItem(dialog, 0x410);  // chx1
    checks.Expect(readOnly != nullptr && ::IsWindowVisible(readOnly), "the file dialog shows its read-only box");
    wchar_t filter[64] = {};
    ::SendDlgItemMessageW(dialog, 0x470, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(filter));  // cmb1
    checks.ExpectText(filter, L"*.txt", "the file dialog's one filter entry");
    checks.Expect(::SendDlgItemMessageW(dialog, 0x470, CB_GETCOUNT, 0, 0) == 1, "the file dialog has one filter entry");
    return true;
  });
  if (!shots.empty()) session.Shot(shots + L"-file-dialog");
  // Each text gets its own step, so the posted OK can be handled before the next text is typed. A
  // folder path moves the dialog to that folder and leaves it open for the next entry; file names
  // end it.
  for (const std::wstring& text : typed) {
    session.script.Then("type a name into the file dialog", [&session, text] {
      HWND dialog = FindFileDialog(session.main);
      if (dialog == nullptr) return false;
      ::SetWindowTextW(FileNameField(dialog), text.c_str());
      PostClick(dialog, IDOK);
      return true;
    });
  }
  if (!shots.empty()) {
    session.script.Then("the message appears", [&session] { return FindMessageBox(session.main) != nullptr; });
    session.Shot(shots + L"-message");
  }
  // Unlike ExpectMessageBox, this step has a hook between reading the box and pressing OK, for
  // facts that hold only while the message is showing.
  session.script.Then("a message box appears", [&session, box, whileBoxIsOpen] {
    HWND found = FindMessageBox(session.main);
    if (found == nullptr) return false;
    *box = ReadMessageBox(found);
    if (whileBoxIsOpen) whileBoxIsOpen();
    PostClick(found, IDOK);
    return true;
  });
  // The file dialog must be gone too, and the main dialog enabled, before later steps look at
  // results or press Exit.
  session.script.Then("the message box closes", [&session] {
    return FindMessageBox(session.main) == nullptr && FindFileDialog(session.main) == nullptr && ::IsWindowEnabled(session.main);
  });
}

void OneFileCase(Checks& checks) {
  // The input is in data while the process stands in start. If browsing to the input changed the
  // current directory and it was not put back, the check after the batch would notice.
  WorkFolder folder;
  const std::wstring input = folder.data + L"\\prog.hex";
  e2e::WriteBytes(input, kInput);
  ::SetCurrentDirectoryW(folder.start.c_str());

  Session session;
  MessageBoxFacts box;
  RunBatch(checks, session, L"方法一", {input}, &box, nullptr, L"one-file");
  session.script.Then("check the output and the current directory", [&] {
    // In the expected text the byte address 0010 becomes the word address 0008, and the bytes 01
    // 02 03 04 become the words 0201 0403. The type 04 record, with address 0000 and data 0000,
    // gives the second line.
    checks.Expect(e2e::ReadBytes(folder.data + L"\\prog_converted.txt") == kMethod1Output, "prog_converted.txt holds the word image");
    checks.ExpectText(CurrentDirectory(), folder.start, "the current directory after the batch");
    return true;
  });
  session.End();
  session.Run(checks);
  CheckBox(checks, box, session.main, L"转换完成！", BoxIcon::exclamation, "the completion message");
}

// a.hex, b.hex and c.hex in the data folder.
void WriteThreeInputs(const WorkFolder& folder) {
  // All three files have the same content, so one expected string per method is enough to check
  // every output.
  for (const wchar_t* name : {L"a.hex", L"b.hex", L"c.hex"}) {
    e2e::WriteBytes(folder.data + L"\\" + name, kInput);
  }
}

// What to type into the file dialog to select the three: the folder, then the
// names, quoted.
std::vector<std::wstring> SelectThree(const WorkFolder& folder) {
  // RunBatch makes two steps of this: the first moves the dialog to the data folder, the second
  // selects names relative to it.
  return {folder.data, L"\"a.hex\" \"b.hex\" \"c.hex\""};
}

void SeveralFilesCase(Checks& checks) {
  WorkFolder folder;
  WriteThreeInputs(folder);
  ::SetCurrentDirectoryW(folder.start.c_str());

  Session session;
  MessageBoxFacts box;
  RunBatch(checks, session, L"方法二", SelectThree(folder), &box);
  session.script.Then("check the outputs and the current directory", [&] {
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
      // For method 2 the first record's address 0010 becomes 0008 and its data 01020304 becomes
      // 02010403; the other two records are expected unchanged.
      checks.Expect(e2e::ReadBytes(folder.data + L"\\" + name + L"_converted2.txt") == kMethod2Output,
                    Utf8(name) + "_converted2.txt holds the records");
    }
    checks.ExpectText(CurrentDirectory(), folder.start, "the current directory after the batch");
    return true;
  });
  session.End();
  session.Run(checks);
  CheckBox(checks, box, session.main, L"转换完成！", BoxIcon::exclamation, "the completion message after three files");
}

void FileErrorCase(Checks& checks) {
  WorkFolder folder;
  WriteThreeInputs(folder);
  const std::wstring held = folder.data + L"\\b.hex";
  // A share mode of 0 makes every other attempt to open b.hex fail with a sharing violation while
  // this handle is open. It is closed only after session.Run, so the hold lasts for the whole
  // batch.
  HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  checks.Expect(holder != INVALID_HANDLE_VALUE, "hold b.hex open");
  ::SetCurrentDirectoryW(folder.start.c_str());

  Session session;
  MessageBoxFacts box;
  std::wstring directoryDuringMessage;
  // The callback runs while the error message is on screen. Reading the directory after the batch
  // would not show whether it was restored before the message or after it.
  RunBatch(checks, session, L"方法一", SelectThree(folder), &box,
           [&] { directoryDuringMessage = CurrentDirectory(); }, L"file-error");
  // The held file is the middle one. An output for a.hex and none for c.hex shows that the batch
  // got as far as the error and then stopped.
  session.script.Then("check what was converted", [&] {
    checks.Expect(e2e::ReadBytes(folder.data + L"\\a_converted.txt") == kMethod1Output, "a.hex was converted");
    checks.Expect(!e2e::Exists(folder.data + L"\\c_converted.txt"), "c.hex was not converted after the error");
    checks.Expect(::IsWindowVisible(session.main) != 0, "the dialog stays open after the error");
    return true;
  });
  session.End();
  session.Run(checks);
  ::CloseHandle(holder);

  // The expected text comes from the program's own exception class, given the same cause and path,
  // so the test does not repeat the wording. It checks that the right cause and file are reported,
  // not how the message reads.
  const CString heldPath(held.begin(), held.end());
  const CString expected = CFileException(CFileException::Cause::sharingViolation, heldPath).GetErrorMessage();
  CheckBox(checks, box, session.main, std::wstring(expected.begin(), expected.end()), BoxIcon::stop,
           "the file error's message");
  checks.ExpectText(directoryDuringMessage, folder.start, "the current directory is restored before the error is shown");
}

// The name is what the PASS or FAIL line prints; run reports failures through the Checks it is
// given.
struct Case {
  const char* name;
  void (*run)(Checks&);
};

// Cases run in this order, one at a time. A new case must be listed here to run, and the total
// printed at the end follows the size of the table.
const Case kCases[] = {
    {"resources: templates 100 and 102, list data, string, icon, version, languages", ResourceCase},
    {"file dialog results read path by path", FileDialogResultCase},
    {"file dialog: selections that fit the buffer and that do not", FileDialogBufferCase},
    {"main dialog: list, focus, placement, system menu, icons, Esc", MainDialogCase},
    {"About box from the system menu", AboutBoxCase},
    {"Start with no method: message, no file dialog", NoMethodCase},
    {"Start, method 1, one file through the file dialog", OneFileCase},
    {"Start, method 2, three files selected at once", SeveralFilesCase},
    {"Start, a file held open ends the batch with a stop message", FileErrorCase},
    {"drops of files and folders onto the main dialog", DropCase},
    {"drops while a message box, the file dialog or the About box is open are ignored", DropWhileBusyCase},
};

int RunCases() {
  const HDC screen = ::GetDC(nullptr);
  // Icon size and window placement depend on these settings, so they are printed with the results.
  std::printf("at %d DPI, icons %d pixels\n", ::GetDeviceCaps(screen, LOGPIXELSY), ::GetSystemMetrics(SM_CXICON));
  ::ReleaseDC(nullptr, screen);
  // Cases move the process into their own work folders. Going back after each one gives the next
  // the same starting directory.
  const std::wstring startDirectory = CurrentDirectory();
  int failed = 0;
  for (const Case& c : kCases) {
    // A new Checks for each case keeps its failures from counting against the next. However many
    // checks fail, the case adds 1 to failed.
    Checks checks;
    c.run(checks);
    ::SetCurrentDirectoryW(startDirectory.c_str());
    std::printf("%s %s\n", checks.failures.empty() ? "PASS" : "FAIL", c.name);
    for (const std::string& failure : checks.failures) std::printf("    %s\n", failure.c_str());
    if (!checks.failures.empty()) ++failed;
  }
  std::printf("%d of %zu cases failed\n", failed, sizeof kCases / sizeof kCases[0]);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}

// Runs all the cases from InitInstance, since each dialog brings its own modal loop. FALSE is the
// MFC convention for ending without the main message loop, and ExitInstance then supplies the exit
// code.
class UiTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    exitCode_ = RunCases();
    return FALSE;
  }
  int ExitInstance() override { return exitCode_; }

 private:
  // Starts as failure, so an exit before RunCases has returned a result is not reported as
  // success.
  int exitCode_ = 1;
};

// Session::Run gets the application through AfxGetApp() and sets its m_pMainWnd, so an application
// object must exist before any case runs.
UiTestApp theTestApp;

}  // namespace

int wmain() { return AfxWinMain(::GetModuleHandleW(nullptr)); }
