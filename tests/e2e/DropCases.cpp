// Files dropped onto the real Wexal.exe by a real X11 drag and drop (see
// XdndDrop.h): the outputs, the messages, and drops while a message is open.

#include <windows.h>

#include <string>
#include <vector>

#include "App.h"
#include "Expect.h"
#include "Files.h"
#include "Harness.h"
#include "Samples.h"
#include "Ui.h"
#include "XdndDrop.h"

namespace {

using namespace e2e;

// A point of the dialog's client area with no control under it.
constexpr POINT kBlankSpot = {12, 12};

void Drop(CaseContext& t, App& app, const std::vector<std::wstring>& paths) {
  t.Require(DropFiles(app.Dialog(), kBlankSpot, paths) == DropResult::finished, "the dialog refused the drop");
}

E2E_CASE("Drop", "TwoFiles") {
  ScratchFolder folder(t.setting.workDir, L"drop-two");
  WriteBytes(folder / L"one.hex", kSamples[0].input);
  WriteBytes(folder / L"two.hex", kSamples[1].input);
  WriteBytes(folder / L"left.hex", kSamples[2].input);
  App app(folder.Path());
  const std::wstring before = app.Process().CurrentDirectory();
  t.Check((ExStyleOf(app.Dialog()) & WS_EX_ACCEPTFILES) != 0, "the dialog does not accept dropped files");
  for (const int method : {1, 2}) {
    app.PickMethod(method == 1 ? kMethod1 : kMethod2);
    Drop(t, app, {folder / L"two.hex", folder / L"one.hex"});
    ExpectMessage(t, app, kDone, BoxIcon::warning);
    const std::wstring suffix = method == 1 ? L"_converted.txt" : L"_converted2.txt";
    ExpectFile(t, folder / (L"one" + suffix), ExpectedFor(kSamples[0], method));
    ExpectFile(t, folder / (L"two" + suffix), ExpectedFor(kSamples[1], method));
    ExpectNoFile(t, folder / (L"left" + suffix));
    ExpectIdle(t, app);
  }
  t.Check(app.Process().CurrentDirectory() == before,
          "current directory " + Printable(app.Process().CurrentDirectory()) + " after the drops");
}

E2E_CASE("Drop", "FolderAndFile") {
  ScratchFolder folder(t.setting.workDir, L"drop-folder");
  MakeFolder(folder / L"sub");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  App app(folder.Path());
  app.PickMethod(kMethod1);
  Drop(t, app, {folder / L"sub", folder / L"in.hex"});
  ExpectMessage(t, app, L"文件夹不能转换：\n" + (folder / L"sub"), BoxIcon::warning);
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, folder / L"in_converted.txt", kSamples[0].method1);
  ExpectNoFile(t, folder / L"sub_converted.txt");
  ExpectIdle(t, app);

  // Folders alone: their message and nothing else.
  MakeFolder(folder / L"other");
  Drop(t, app, {folder / L"sub", folder / L"other"});
  ExpectMessage(t, app, L"文件夹不能转换：\n" + (folder / L"sub") + L"\n" + (folder / L"other"), BoxIcon::warning);
  ExpectIdle(t, app);
}

// No method: the request for one and nothing converted. A drop while that
// message is open is ignored, then and afterwards.
E2E_CASE("Drop", "NoMethodAndDropWhileMessageOpen") {
  ScratchFolder folder(t.setting.workDir, L"drop-busy");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  App app(folder.Path());
  Drop(t, app, {folder / L"in.hex"});
  const MessageBoxSeen asked = app.WaitForMessage();
  t.Check(asked.text == kNoMethod, "message " + Printable(asked.text));
  app.SetMethodText(kMethod1);
  DropFiles(app.Dialog(), kBlankSpot, {folder / L"in.hex"});  // Wine may take it or refuse it
  Synchronise(app.Dialog());
  t.Check(OtherDialog(app.Process().Id(), app.Dialog()) == asked.window, "a second window opened over the message");
  Dismiss(asked);
  ExpectIdle(t, app);
  ExpectNoFile(t, folder / L"in_converted.txt");
}

}  // namespace
