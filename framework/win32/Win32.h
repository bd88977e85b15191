#pragma once
// The Windows headers, as the Win32 part of the class library and the program
// use them, and the bridge between CString (UTF-16 as char16_t) and the wide
// strings of the W APIs (UTF-16 as wchar_t on Windows).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstddef>

#include "framework/String.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the W APIs take UTF-16");

// The text of s for a W API; valid as long as s is unchanged.
inline const wchar_t* Wide(const CString& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The first length characters at text.
inline CString FromWide(const wchar_t* text, size_t length) {
  return CString(reinterpret_cast<const char16_t*>(text), length);
}
