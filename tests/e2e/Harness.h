#pragma once
// A small table-driven harness for the end-to-end cases: each case is a
// function registered under a group; checks record failures and let the case
// go on, Require stops it. The run ends with the line "N passed, N failed".

#include <string>
#include <vector>

namespace e2e {

// Thrown by Require and by the waits when a case cannot go on.
struct CaseAborted {
  std::string why;
};

struct CaseContext;
using CaseFunction = void (*)(CaseContext&);

struct CaseEntry {
  const char* group;
  const char* name;
  CaseFunction run;
};

// Registers a case at static-initialisation time; see E2E_CASE.
struct CaseRegistrar {
  CaseRegistrar(const char* group, const char* name, CaseFunction run);
};

// Paths handed to the cases by the wrapper script.
struct Setting {
  std::wstring wexalExe;   // the program under test
  std::wstring workDir;    // scratch folder; each case makes its own below it
  std::wstring tinyDisk;   // a 64 KiB tmpfs mount, empty if none was made
  std::wstring xdndDir;    // where drop requests go to the X11 drop helper, empty if none runs
};

struct CaseContext {
  const Setting& setting;
  std::vector<std::string> failures;

  // Records a failure when ok is false; the case goes on.
  void Check(bool ok, const std::string& what);
  // Records a failure and stops the case when ok is false.
  void Require(bool ok, const std::string& what);
  // Prints an observation that is not a check (a figure, what Wine did).
  void Note(const std::string& what) const;
};

const Setting& CurrentSetting();
Setting& MutableSetting();
const std::vector<CaseEntry>& AllCases();

// Narrow text for reports: UTF-8, with control characters escaped.
std::string Printable(const std::wstring& text);
std::string Utf8(const std::wstring& text);

}  // namespace e2e

#define E2E_CAT2(a, b) a##b
#define E2E_CAT(a, b) E2E_CAT2(a, b)
#define E2E_CASE(group, name)                                                        \
  static void E2E_CAT(Case_, __LINE__)(::e2e::CaseContext & t);                      \
  static const ::e2e::CaseRegistrar E2E_CAT(registrar_, __LINE__)(group, name,        \
                                                                  &E2E_CAT(Case_, __LINE__)); \
  static void E2E_CAT(Case_, __LINE__)(::e2e::CaseContext & t)
