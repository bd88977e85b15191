#include "Harness.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace e2e {
namespace {

std::vector<CaseEntry>& Registry() {
  static std::vector<CaseEntry> entries;
  return entries;
}


}  // namespace

CaseRegistrar::CaseRegistrar(const char* group, const char* name, CaseFunction run) {
  Registry().push_back({group, name, run});
}

Setting& MutableSetting() {
  static Setting setting;
  return setting;
}

const Setting& CurrentSetting() { return MutableSetting(); }

const std::vector<CaseEntry>& AllCases() { return Registry(); }

void CaseContext::Check(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

void CaseContext::Note(const std::string& what) const {
  std::printf("         %s\n", what.c_str());
  std::fflush(stdout);
}

void CaseContext::Require(bool ok, const std::string& what) {
  if (!ok) throw CaseAborted{what};
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::string Printable(const std::wstring& text) {
  std::wstring shown;
  for (const wchar_t c : text) {
    if (c < 0x20) {
      wchar_t escape[8];
      std::swprintf(escape, 8, L"\\x%02x", static_cast<unsigned>(c));
      shown += escape;
    } else {
      shown += c;
    }
  }
  return "\"" + Utf8(shown) + "\"";
}

}  // namespace e2e
