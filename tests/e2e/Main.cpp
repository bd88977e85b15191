// The case runner: picks the cases named on the command line, runs each,
// reports each result and ends with "N passed, N failed".

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Harness.h"

namespace {

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string Seconds(ULONGLONG milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(milliseconds) / 1000.0);
  return text;
}

// Arguments: --exe PATH --work DIR [--tiny DIR] [--xdnd DIR] [--group NAME] [--case NAME]
int Run(int argc, wchar_t** argv) {
  using namespace e2e;
  Setting& setting = MutableSetting();
  std::wstring group;
  std::wstring only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::wstring key = argv[i];
    const std::wstring value = argv[i + 1];
    if (key == L"--exe") setting.wexalExe = value;
    else if (key == L"--work") setting.workDir = value;
    else if (key == L"--tiny") setting.tinyDisk = value;
    else if (key == L"--xdnd") setting.xdndDir = value;
    else if (key == L"--group") group = value;
    else if (key == L"--case") only = value;
  }
  if (setting.wexalExe.empty() || setting.workDir.empty()) {
    Print("usage: wexal-e2e --exe Wexal.exe --work DIR [--tiny DIR] [--xdnd DIR] [--group NAME] [--case NAME]");
    return 2;
  }

  std::vector<CaseEntry> chosen;
  for (const CaseEntry& entry : AllCases()) {
    const std::wstring entryGroup(entry.group, entry.group + std::char_traits<char>::length(entry.group));
    const std::wstring entryName(entry.name, entry.name + std::char_traits<char>::length(entry.name));
    if (!group.empty() && entryGroup != group) continue;
    if (!only.empty() && entryName != only) continue;
    chosen.push_back(entry);
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const CaseEntry& a, const CaseEntry& b) {
    return std::string(a.group) < std::string(b.group);
  });

  int passed = 0;
  int failed = 0;
  const ULONGLONG runStart = GetTickCount64();
  for (const CaseEntry& entry : chosen) {
    CaseContext context{setting, {}};
    const std::string title = std::string(entry.group) + "." + entry.name;
    Print("[ RUN  ] " + title);
    const ULONGLONG start = GetTickCount64();
    try {
      entry.run(context);
    } catch (const CaseAborted& aborted) {
      context.failures.push_back("stopped: " + aborted.why);
    } catch (const std::exception& error) {
      context.failures.push_back(std::string("exception: ") + error.what());
    }
    const std::string took = " (" + Seconds(GetTickCount64() - start) + ")";
    if (context.failures.empty()) {
      ++passed;
      Print("[  OK  ] " + title + took);
    } else {
      ++failed;
      for (const std::string& failure : context.failures) Print("         " + failure);
      Print("[ FAIL ] " + title + took);
    }
  }
  Print("e2e: " + std::to_string(chosen.size()) + " cases in " +
        Seconds(GetTickCount64() - runStart));
  Print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
  return failed == 0 && !chosen.empty() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return Run(argc, argv); }
