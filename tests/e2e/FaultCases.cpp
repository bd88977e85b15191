// Faults only Windows shows: a full disk, a file held open by another
// program, paths at and over the length limit; the largest selection and
// selections too long for it.

#include <windows.h>

#include <cstdio>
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

// Records of 16 data bytes: enough of them that the output cannot fit
// beside the input on a 64 KiB disk.
std::string ManyRecords(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, ":10%04X00000102030405060708090A0B0C0D0E0FFF\r\n",
                  static_cast<unsigned>((i * 16) & 0xFFFF));
    text += line;
  }
  return text;
}

E2E_CASE("Faults", "DiskFull") {
  t.Require(!t.setting.tinyDisk.empty(), "no small disk was mounted for this run");
  ScratchFolder folder(t.setting.tinyDisk, L"full");
  const std::string big = ManyRecords(800);  // 36 000 bytes in, about 37 600 out
  WriteBytes(folder / L"x.hex", big);
  WriteBytes(folder / L"y.hex", kSamples[0].input);
  ScratchFolder home(t.setting.workDir, L"full-home");
  App app(home.Path());
  app.PickMethod(kMethod1);
  app.RunBatch(folder.Path(), {L"x.hex", L"y.hex"});
  ExpectMessage(t, app, L"Disk full while accessing " + (folder / L"x_converted.txt") + L".",
                BoxIcon::stop);
  ExpectIdle(t, app);  // no completion message follows
  ExpectNoFile(t, folder / L"y_converted.txt");
  ExpectFile(t, folder / L"x.hex", big);
}

E2E_CASE("Faults", "InputHeldOpen") {
  ScratchFolder folder(t.setting.workDir, L"held");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  WriteBytes(folder / L"next.hex", kSamples[1].input);
  App app(folder.Path());
  app.PickMethod(kMethod1);
  {
    ExclusiveHold hold(folder / L"in.hex");
    app.RunBatch(folder.Path(), {L"in.hex", L"next.hex"});
    ExpectMessage(t, app, (folder / L"in.hex") + L" is in use by another program.", BoxIcon::stop);
    ExpectIdle(t, app);
  }
  ExpectFile(t, folder / L"in.hex", kSamples[0].input);
  ExpectNoFile(t, folder / L"in_converted.txt");
  ExpectNoFile(t, folder / L"next_converted.txt");
}

// An output that is held open cannot be replaced; its old content stays.
E2E_CASE("Faults", "OutputHeldOpen") {
  ScratchFolder folder(t.setting.workDir, L"held-out");
  WriteBytes(folder / L"in.hex", kSamples[0].input);
  WriteBytes(folder / L"in_converted.txt", "old\r\n");
  App app(folder.Path());
  app.PickMethod(kMethod1);
  {
    ExclusiveHold hold(folder / L"in_converted.txt");
    app.RunBatch(folder.Path(), {L"in.hex"});
    ExpectMessage(t, app, (folder / L"in_converted.txt") + L" is in use by another program.",
                  BoxIcon::stop);
    ExpectIdle(t, app);
  }
  ExpectFile(t, folder / L"in_converted.txt", "old\r\n");
  ExpectFile(t, folder / L"in.hex", kSamples[0].input);
}

struct LongPathRow {
  int method;
  size_t inputLength;
  bool converts;
  bool inputNamed;  // the error names the input (else the output)
};

// 259 characters is the longest path; the output is 10 (method 1) or 11
// (method 2) characters longer than the input.
const LongPathRow kLongPaths[] = {
    {1, 249, true, false},  {1, 250, false, false}, {2, 248, true, false},
    {2, 249, false, false}, {1, 260, false, true},  {2, 270, false, true},
};

std::wstring OutputOf(const std::wstring& input, int method) {
  return input.substr(0, input.size() - 4) + (method == 1 ? L"_converted.txt" : L"_converted2.txt");
}

// Paths up to 259 characters are typed whole into the file name field. The
// open-file dialog works on one typed path in buffers of 260 characters, so a
// longer one is selected as two names in its folder; the first ends the batch.
E2E_CASE("Faults", "LongPaths") {
  ScratchFolder base(t.setting.workDir, L"long");
  App app(base.Path());
  for (const LongPathRow& row : kLongPaths) {
    const std::string label = "method " + std::to_string(row.method) + ", input of " +
                              std::to_string(row.inputLength) + ": ";
    const bool typedWhole = row.inputLength < MAX_PATH;
    const std::wstring name = typedWhole ? L"p.hex" : L"p" + std::wstring(row.inputLength - 250 - 5, L'0') + L".hex";
    const std::wstring input = PathOfLength(base.Path(), row.inputLength, name);
    const std::wstring folder = input.substr(0, input.size() - name.size() - 1);
    const std::wstring second = folder + L"\\" + L"q" + name.substr(1);
    const std::wstring output = OutputOf(input, row.method);
    WriteBytes(input, kSamples[0].input);
    WriteBytes(second, kSamples[0].input);
    app.PickMethod(row.method == 1 ? kMethod1 : kMethod2);
    app.ClickStart();
    HWND fileDialog = app.WaitForFileDialog();
    if (typedWhole) app.ChooseFiles(fileDialog, L"", input);
    else app.ChooseFiles(fileDialog, folder, QuotedNames({name, L"q" + name.substr(1)}));
    const MessageBoxSeen box = app.WaitForMessage();
    if (row.converts) {
      t.Check(box.text == kDone, label + "message " + Printable(box.text));
      const auto bytes = ReadBytes(output);
      t.Check(bytes == std::string(ExpectedFor(kSamples[0], row.method)),
              label + "output " + ShowBytes(bytes));
    } else {
      const std::wstring named = row.inputNamed ? input : output;
      const std::wstring want = L"The path " + named + L" is too long.";
      t.Check(box.text == want, label + "message " + Printable(box.text) + ", want " + Printable(want));
      t.Check(box.icon == BoxIcon::stop, label + "icon " + NameOf(box.icon));
      t.Check(!Exists(output), label + "an output was written");
      t.Check(!Exists(OutputOf(second, row.method)), label + "the batch went on");
    }
    Dismiss(box);
    t.Check(app.IsIdle(), label + "more followed the message: " + app.WhatIsOpen());
    t.Check(ReadBytes(input) == std::string(kSamples[0].input), label + "input changed");
    RemoveTree(base / L"a");
  }
}

// The name of the i-th file of a large selection, all of one length.
std::wstring NumberedName(size_t i) {
  wchar_t name[16];
  std::swprintf(name, 16, L"f%04u.hex", static_cast<unsigned>(i));
  return name;
}

// How many numbered names in folder the 4000-character selection holds: the
// folder, a NUL, each name and its NUL, and a final NUL.
size_t FullSelectionCount(const ScratchFolder& folder) {
  return (4000 - (folder.Path().size() + 1) - 1) / (NumberedName(0).size() + 1);
}

// One batch of as many files as the 4000-character selection holds.
E2E_CASE("Load", "FullSelection") {
  ScratchFolder folder(t.setting.workDir, L"load");
  const size_t count = FullSelectionCount(folder);
  std::vector<std::wstring> names;
  std::vector<std::string> expected;
  for (size_t i = 0; i < count; ++i) {
    const std::wstring name = NumberedName(i);
    const unsigned address = static_cast<unsigned>(i * 2) & 0xFFFF;
    const unsigned word = static_cast<unsigned>(i * 7 + 0x1234) & 0xFFFF;
    char input[64];
    std::snprintf(input, sizeof input, ":02%04X00%04X00\r\n:00000001FF\r\n", address, word);
    char output[32];
    std::snprintf(output, sizeof output, "@%04X %02X%02X\r\n", address / 2, word & 0xFF, word >> 8);
    WriteBytes(folder / name, input);
    names.push_back(name);
    expected.push_back(output);
  }
  App app(folder.Path());
  app.PickMethod(kMethod1);
  const ULONGLONG start = GetTickCount64();
  app.RunBatch(folder.Path(), names);
  const MessageBoxSeen done = WaitForMessageBox(app.Process().Id(), app.Dialog(), 120000);
  const ULONGLONG took = GetTickCount64() - start;
  t.Check(done.text == kDone, "message " + Printable(done.text));
  Dismiss(done);
  size_t right = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::wstring out = folder / (names[i].substr(0, 5) + L"_converted.txt");
    if (ReadBytes(out) == expected[i]) ++right;
    else if (right + 5 > i) t.Check(false, Utf8(out) + ": " + ShowBytes(ReadBytes(out)));
  }
  t.Check(right == count, std::to_string(right) + " of " + std::to_string(count) + " files right");
  char figure[96];
  std::snprintf(figure, sizeof figure, "%u files in one selection, converted in %.1f s",
                static_cast<unsigned>(count), static_cast<double>(took) / 1000.0);
  t.Note(figure);

  ExpectIdle(t, app);
}

// Selections that do not fit the 4000 characters: one name more than the full
// selection (Wine's dialog writes it past the buffer's end, Windows's ends
// without OK), and four times as many names (stopped before any dialog writes
// them). Each asks for smaller batches, converts nothing and leaves the
// current directory as it was; the next batch converts as usual.
E2E_CASE("Load", "SelectionTooLong") {
  ScratchFolder folder(t.setting.workDir, L"too-long");
  ScratchFolder home(t.setting.workDir, L"too-long-home");
  const size_t full = FullSelectionCount(folder);
  const size_t counts[] = {full + 1, 4 * full};
  std::vector<std::wstring> names;
  for (size_t i = 0; i < counts[1]; ++i) {
    names.push_back(NumberedName(i));
    WriteBytes(folder / names.back(), kSamples[0].input);
  }
  App app(home.Path());
  const std::wstring before = app.Process().CurrentDirectory();
  app.PickMethod(kMethod1);
  for (const size_t count : counts) {
    const std::string label = std::to_string(count) + " names: ";
    app.RunBatch(folder.Path(), std::vector<std::wstring>(names.begin(), names.begin() + static_cast<ptrdiff_t>(count)));
    ExpectMessage(t, app, kTooManyFiles, BoxIcon::warning);
    t.Check(app.IsIdle(), label + "more followed the message: " + app.WhatIsOpen());
    size_t written = 0;
    for (const std::wstring& name : names) written += Exists(folder / (name.substr(0, 5) + L"_converted.txt"));
    t.Check(written == 0, label + std::to_string(written) + " files were converted");
    const std::wstring after = app.Process().CurrentDirectory();
    t.Check(after == before, label + "current directory " + Printable(after) + ", want " + Printable(before));
  }
  app.RunBatch(folder.Path(), {names[0], names[1]});
  ExpectMessage(t, app, kDone, BoxIcon::warning);
  ExpectFile(t, folder / L"f0000_converted.txt", kSamples[0].method1);
  ExpectFile(t, folder / L"f0001_converted.txt", kSamples[0].method1);
  ExpectIdle(t, app);
}

}  // namespace
