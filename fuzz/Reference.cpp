#include "Reference.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The line texts the text-mode reader yields. 0x1A ends the input as if the
// file ended there; a line whose first byte is 0x00 ends it as well. CR LF or
// LF ends a line; a 0x00 later in a line ends its text, and the rest of that
// physical line is skipped.
std::vector<std::string> TextLines(std::string_view input) {
  input = input.substr(0, input.find('\x1A'));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < input.size() && input[pos] != '\0') {
    const size_t lf = input.find('\n', pos);
    std::string_view physical = input.substr(pos, lf == std::string_view::npos ? lf : lf - pos);
    pos = lf == std::string_view::npos ? input.size() : lf + 1;
    if (lf != std::string_view::npos && !physical.empty() && physical.back() == '\r') {
      physical.remove_suffix(1);
    }
    lines.emplace_back(physical.substr(0, physical.find('\0')));
  }
  return lines;
}

// Takes the first n characters of line (what there is when it is shorter).
std::string Take(std::string& line, size_t n) {
  std::string field = line.substr(0, n);
  line.erase(0, field.size());
  return field;
}

// The field copied into a zeroed buffer of bufferSize bytes, then parsed by
// the C library's strtol with base 16.
std::int32_t Parse(const std::string& field, size_t bufferSize) {
  char buffer[8] = {};
  for (size_t i = 0; i < field.size() && i < bufferSize; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    buffer[i] = c < 0x80 ? static_cast<char>(c) : '?';  // outside ASCII: never a digit
  }
  return static_cast<std::int32_t>(std::strtol(buffer, nullptr, 16));
}

std::string AddressFinal(const std::string& address) {
  const std::int32_t halved = Parse(address, 4) / 2;
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(halved));
  std::string result = text;
  while (result.size() < 4) result.insert(0, "0");
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The last two characters of word followed by its first two.
std::string Swapped(const std::string& word) {
  return word.substr(word.size() - std::min<size_t>(word.size(), 2)) + word.substr(0, 2);
}

}  // namespace

ReferenceResult ReferenceConvert(int method, std::string_view input) {
  ReferenceResult result;
  std::uint64_t lineNumber = 0;
  for (std::string oneLine : TextLines(input)) {
    ++lineNumber;
    if (oneLine.empty() || oneLine[0] != ':') {
      result.failedLine = lineNumber;
      break;
    }
    while (!oneLine.empty() && oneLine[0] == ':') oneLine.erase(0, 1);
    const std::string num = Take(oneLine, 2);
    const std::string address = Take(oneLine, 4);
    const std::string lastLine = Take(oneLine, 2);
    if (method == 1 && lastLine == "01") break;

    const std::int32_t words = Parse(num, 2) / 2;
    std::string oneLineForWrite;
    if (method == 1) {
      oneLineForWrite = "@" + AddressFinal(address);
      for (std::int32_t i = 0; i < words; ++i) oneLineForWrite += " " + Swapped(Take(oneLine, 4));
    } else {
      oneLineForWrite = ":" + num + AddressFinal(address) + lastLine;
      for (std::int32_t i = 0; i < words; ++i) oneLineForWrite += Swapped(Take(oneLine, 4));
      oneLineForWrite += oneLine;
    }
    result.output += oneLineForWrite + "\r\n";
  }
  return result;
}
