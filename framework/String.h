#pragma once
// Text inside the program is UTF-16: a character is one UTF-16 code unit,
// in paths too.

#include <string>
#include <string_view>

using CString = std::u16string;

// UTF-8 to UTF-16. A byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 + byte, so that any byte string (a POSIX file name, say)
// comes back unchanged from Utf8FromUtf16.
CString Utf16FromUtf8(std::string_view text);

// UTF-16 to UTF-8, the inverse of Utf16FromUtf8. Any other lone surrogate
// becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
