#pragma once
// The shared front of a record line: the format check, colon removal and the
// fields cut by fixed positions, read straight from the input file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/StdioFile.h"

// The message of a line that fails the format check.
inline constexpr std::u16string_view kFormatMessage = u"请选择正确格式的文件";

// Most data words a record can announce: a count field parses to at most 0xFF.
inline constexpr int kMaxWords = 0xFF / 2;

// The fields at the front of a line, each shorter than its width only when
// the line runs out.
struct RecordFields {
  std::string_view num;       // the byte count, 2 characters
  std::string_view address;   // the address, 4 characters
  std::string_view lastLine;  // the record type, 2 characters
  char text[8];               // where the three are held
};

// True when the current line's first character is ':'. An empty line fails.
bool PassesFormatCheck(CStdioFile& sourceFile);

// Removes all leading colons, then cuts num, address and lastLine from the
// front of the current line.
void CutFields(CStdioFile& sourceFile, RecordFields& fields);

// The number of data words the parsed count announces: count / 2, none when
// that is zero or negative.
int WordCount(std::string_view num);

// Takes the next data word (up to 4 characters) from the line and writes it
// byte-swapped to out. Returns the number of characters written.
size_t TakeSwappedWord(CStdioFile& sourceFile, char* out);
