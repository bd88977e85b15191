// The Start command as a user runs it: method, file dialog, messages and the
// files written.

#include <windows.h>

#include <string>
#include <vector>

#include "App.h"
#include "Expect.h"
#include "Files.h"
#include "Harness.h"
#include "Samples.h"
#include "Ui.h"

namespace {

using namespace e2e;

std::wstring Output1(const ScratchFolder& folder, const std::wstring& stem) {
  return folder / (stem + L"_converted.txt");
}
std::wstring Output2(const ScratchFolder& folder, const std::wstring& stem) {
  return folder / (stem + L"_converted2.txt");
}

E2E_CASE("Batch", "ThreeFilesMethod1") {
  ScratchFolder folder(t.setting.workDir, L"three");
  const std::vector<std::wstring> stems = {L"one", L"two", L"three"};
  for (size_t i = 0; i < stems.size(); ++i) WriteBytes(folder / (stems[i] + L".hex"), kSamples[i].input);
  App app(folder.Path());
  app.PickMethod(kMethod1);
  app.RunBatch(folder.Path(), {L"one.hex", L"two.hex", L"three.hex"});
  // The completion message comes once, after the third file.
  const MessageBoxSeen done = app.WaitForMessage();
  t.Check(done.text == kDone, "first message " + Printable(done.text));
  for (size_t i = 0; i < stems.size(); ++i) {
    ExpectFile(t, Output1(folder, stems[i]), kSamples[i].method1);
    ExpectFile(t, folder / (stems[i] + L".hex"), kSamples[i].input);
    ExpectNoFile(t, Output2(folder, stems[i]));
  }
  t.Check(done.icon == BoxIcon::warning, std::string("completion icon ") + NameOf(done.icon));
  t.Check(done.title == L"Wexal", "completion title " + Printable(done.title));
  Dismiss(done);
  ExpectIdle(t, app);
}

E2E_CASE("Batch", "OneFileMethod2") {
  ScratchFolder folder(t.setting.workDir, L"one");
  WriteBytes(folder / L"pick.hex", kSamples[0].input);
  WriteBytes(folder / L"leave.hex", kSamples[1].input);
  App app(folder.Path());
  app.SetMethodText(kMethod2);
  app.RunBatch(folder.Path(), {L"pick.hex"});
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, Output2(folder, L"pick"), kSamples[0].method2);
  ExpectNoFile(t, Output2(folder, L"leave"));
  ExpectNoFile(t, Output1(folder, L"pick"));
  ExpectIdle(t, app);
}

// Typed method names that are neither method: the file dialog is shown,
// nothing is converted, completion is still reported.
E2E_CASE("Batch", "MethodTextNotExact") {
  ScratchFolder folder(t.setting.workDir, L"not-exact");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  App app(folder.Path());
  for (const std::wstring& typed : {std::wstring(L"方法一 "), std::wstring(L"方法三")}) {
    FocusControl(app.Dialog(), app.Combo());
    TypeText(typed);
    t.Require(PollUntil([&] { return app.MethodText() == typed; }),
              "typing gave " + Printable(app.MethodText()));
    app.RunBatch(folder.Path(), {L"in.hex"});
    ExpectMessage(t, app, kDone, BoxIcon::warning);
    ExpectNoFile(t, Output1(folder, L"in"));
    ExpectNoFile(t, Output2(folder, L"in"));
    ExpectIdle(t, app);
    app.SetMethodText(L"");
  }
}

E2E_CASE("Batch", "CancelShowsNothing") {
  ScratchFolder folder(t.setting.workDir, L"cancel");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  App app(folder.Path());
  app.PickMethod(kMethod1);
  app.ClickStart();
  app.CancelFileDialog(app.WaitForFileDialog());
  t.Check(app.IsIdle(), "a message or dialog is shown after cancelling");
  ExpectNoFile(t, Output1(folder, L"in"));
  t.Check(TextOf(app.Dialog()) == L"Wexal" && app.Process().IsRunning(), "dialog gone after cancel");
}

// One filter entry "*.txt", the read-only box shown, and the folder the
// program was started in.
E2E_CASE("Batch", "FileDialogAsConfigured") {
  ScratchFolder folder(t.setting.workDir, L"file-dialog");
  App app(folder.Path());
  app.PickMethod(kMethod1);
  app.ClickStart();
  HWND fileDialog = app.WaitForFileDialog();
  t.Check(GetWindow(fileDialog, GW_OWNER) == app.Dialog(), "file dialog not owned by the main dialog");
  t.Check(!IsWindowEnabled(app.Dialog()), "main dialog not blocked by the file dialog");
  HWND filter = ChildById(fileDialog, kFilterCombo);
  t.Require(filter != nullptr, "file dialog has no filter box");
  DWORD_PTR count = 0;
  SendMessageTimeoutW(filter, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &count);
  t.Check(count == 1 && TextOf(filter) == L"*.txt",
          std::to_string(count) + " filter entries, shown " + Printable(TextOf(filter)));
  HWND readOnly = ChildById(fileDialog, kReadOnlyCheck);
  t.Check(readOnly != nullptr && IsWindowVisible(readOnly), "read-only box is not shown");
  app.CancelFileDialog(fileDialog);
  t.Check(app.IsIdle(), "something followed the cancelled dialog: " + app.WhatIsOpen());
}

E2E_CASE("Batch", "EnterInMethodFieldStarts") {
  ScratchFolder folder(t.setting.workDir, L"enter");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  App app(folder.Path());
  app.SetMethodText(kMethod1);
  FocusControl(app.Dialog(), app.Combo());
  HWND focus = FocusedWindow(app.Dialog());
  t.Require(focus == app.Combo() || GetParent(focus) == app.Combo(),
            "focus is not in the method field");
  PressKey(VK_RETURN);
  HWND fileDialog = app.WaitForFileDialog();
  t.Check(app.Process().IsRunning(), "Enter closed the program");
  app.ChooseFiles(fileDialog, folder.Path(), L"in.hex");
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, Output1(folder, L"in"), kSamples[0].method1);
  ExpectIdle(t, app);
}

E2E_CASE("Batch", "EmptyMethodAsksForOne") {
  ScratchFolder folder(t.setting.workDir, L"empty-method");
  App app(folder.Path());
  app.ClickStart();
  ExpectMessage(t, app, kNoMethod, BoxIcon::warning);
  t.Check(app.IsIdle(), "a file dialog followed the request for a method");
}

E2E_CASE("Batch", "FormatFailureMidBatch") {
  ScratchFolder folder(t.setting.workDir, L"format");
  WriteBytes(folder / L"a.hex", kSamples[0].input);
  WriteBytes(folder / L"b.hex", kBadFormat.input);
  WriteBytes(folder / L"c.hex", kSamples[1].input);
  for (const int method : {1, 2}) {
    App app(folder.Path());
    app.PickMethod(method == 1 ? kMethod1 : kMethod2);
    app.RunBatch(folder.Path(), {L"a.hex", L"b.hex", L"c.hex"});
    ExpectMessage(t, app, kBadFormatText, BoxIcon::warning);
    ExpectMessage(t, app, kDone, BoxIcon::warning);
    const auto out = [&](const std::wstring& stem) {
      return method == 1 ? Output1(folder, stem) : Output2(folder, stem);
    };
    ExpectFile(t, out(L"a"), ExpectedFor(kSamples[0], method));
    ExpectFile(t, out(L"b"), ExpectedFor(kBadFormat, method));
    ExpectFile(t, out(L"c"), ExpectedFor(kSamples[1], method));
    ExpectIdle(t, app);
  }
}

// Outputs are named by dropping the last four characters, so prog.hex and
// prog.txt write the same file (the later wins), and an output selected with
// its input is rewritten first and then fails the format check as input.
E2E_CASE("Batch", "SelectionsSharingAnOutput") {
  ScratchFolder folder(t.setting.workDir, L"shared-output");
  WriteBytes(folder / L"prog.hex", kSamples[0].input);
  WriteBytes(folder / L"prog.txt", kSamples[1].input);
  App app(folder.Path());
  app.PickMethod(kMethod1);
  app.RunBatch(folder.Path(), {L"prog.hex", L"prog.txt"});
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, folder / L"prog_converted.txt", kSamples[1].method1);

  WriteBytes(folder / L"prog_converted.txt", "stale\r\n");
  app.RunBatch(folder.Path(), {L"prog.hex", L"prog_converted.txt"});
  ExpectMessage(t, app, kBadFormatText, BoxIcon::warning);
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, folder / L"prog_converted.txt", kSamples[0].method1);
  ExpectFile(t, folder / L"prog_converted_converted.txt", "");
  ExpectIdle(t, app);
}

// A typed name without extension gets ".txt" when that file exists. A
// name that does not exist is accepted and passed on, and the conversion's
// file error ends the batch. Windows passes it on with ".txt" appended;
// Wine's dialog takes the extension off again when the file is missing.
E2E_CASE("Batch", "TypedNamesWithoutExtension") {
  ScratchFolder folder(t.setting.workDir, L"typed");
  WriteBytes(folder / L"exists.txt", kSamples[0].input);
  App app(folder.Path());
  app.PickMethod(kMethod1);
  app.RunBatch(folder.Path(), {L"exists"});
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, folder / L"exists_converted.txt", kSamples[0].method1);

  app.RunBatch(folder.Path(), {L"nosuch"});
  const std::wstring passedOn = folder / (RunningUnderWine() ? L"nosuch" : L"nosuch.txt");
  ExpectMessage(t, app, passedOn + L" was not found.", BoxIcon::stop);
  ExpectNoFile(t, folder / L"nosuch_converted.txt");
  ExpectNoFile(t, folder / L"nosuch.txt");
  ExpectIdle(t, app);
}

// The open-file dialog moves the current directory to the folder of the
// selection; after the batch it is back where it was.
E2E_CASE("Batch", "CurrentDirectoryRestored") {
  ScratchFolder home(t.setting.workDir, L"cwd-home");
  ScratchFolder away(t.setting.workDir, L"cwd-away");
  WriteBytes(away / L"in.hex", kSamples[0].input);
  App app(home.Path());
  const std::wstring before = app.Process().CurrentDirectory();
  t.Check(before == home.Path() + L"\\" || before == home.Path(), "starts in " + Printable(before));
  app.PickMethod(kMethod1);
  for (int batch = 1; batch <= 2; ++batch) {
    app.RunBatch(away.Path(), {L"in.hex"});
    const MessageBoxSeen done = app.WaitForMessage();
    t.Check(done.text == kDone, "message " + Printable(done.text));
    const std::wstring during = app.Process().CurrentDirectory();
    Dismiss(done);
    Synchronise(app.Dialog());
    const std::wstring after = app.Process().CurrentDirectory();
    if (batch == 1) t.Note("current directory during the batch: " + Printable(during));
    t.Check(after == before, "batch " + std::to_string(batch) + ": current directory " +
                                 Printable(after) + " (during the batch " + Printable(during) +
                                 "), want " + Printable(before));
  }
  ExpectFile(t, Output1(away, L"in"), kSamples[0].method1);
  ExpectIdle(t, app);
}

}  // namespace
