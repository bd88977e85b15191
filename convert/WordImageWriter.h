#pragma once
// Method 1's writer, the word image: for each record a line of "@", the word
// address in upper-case hex (at least four digits) and each data word after a
// space, its bytes swapped. The rest of the line (the checksum, an odd last
// byte) is dropped; with extended addressing an odd last byte is written as a
// word of its own, its upper byte 00, with a warning.

#include <optional>

#include "convert/AddressTracker.h"
#include "convert/Problem.h"
#include "convert/Record.h"
#include "framework/StdioFile.h"

class WordImageWriter {
 public:
  static constexpr bool kStopsAtEndOfFile = true;
  static constexpr bool kTakesAnyAlignment = false;

  explicit WordImageWriter(CStdioFile& desFile) : desFile_(desFile) {}

  // Writes the record's line, or two lines for a record split at a segment's
  // end. Reports the odd-count warning to warnings. Never stops the file.
  // Throws CFileException.
  std::optional<Problem> Write(const Record& record, const Placement& placement, ProblemSink& warnings);

 private:
  void WriteLine(const Record& record, std::uint32_t wordAddress, size_t firstWord, size_t words, bool padLastByte);

  CStdioFile& desFile_;
};
