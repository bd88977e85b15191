#pragma once
// The failures of one test case, each described in words.

#include <string>
#include <vector>

#include "framework/String.h"

inline std::string Utf8(const std::wstring& text) {
  return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

struct Checks {
  std::vector<std::string> failures;

  void Expect(bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  }

  template <typename T>
  void ExpectEqual(const T& actual, const T& expected, const std::string& what) {
    if (!(actual == expected)) failures.push_back(what + ": " + Show(actual) + ", expected " + Show(expected));
  }

  void ExpectText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
    ExpectEqual(actual, expected, what);
  }

 private:
  static std::string Show(const std::wstring& text) { return "\"" + Utf8(text) + "\""; }
  template <typename T>
  static std::string Show(const T& value) {
    return std::to_string(value);
  }
};
