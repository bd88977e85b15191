#pragma once
// Bytes as a fuzz target's report shows them: printable ASCII as it is, a
// backslash doubled, every other byte as \xHH; at most limit bytes, then "...".

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string Escaped(std::string_view bytes, size_t limit = 400) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\\') {
      text += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  if (bytes.size() > limit) text += "...";
  return text;
}
