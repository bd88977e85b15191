#pragma once
// What the conversion finds wrong with its input, and where: reported to a
// sink that the caller passes in, at the moment it is found (both files still
// open). The conversion never decides how a problem is shown.

#include <cstdint>
#include <string_view>

#include "framework/String.h"

enum class ProblemKind : std::uint8_t {
  formatCheck,        // the line does not start with ':' (the plain check)
  emptyLine,          // strict: a line with no text
  noColon,            // strict: the first character is not ':'
  notHexDigit,        // strict: a character after the ':' is not 0-9, A-F, a-f
  tooShort,           // strict: fewer than the 10 digits of count, address, type and checksum
  countMismatch,      // strict: the byte count does not match the record's length
  checksumMismatch,   // strict: value is the checksum the record should carry
  unknownType,        // strict: value is the record type, above 05
  countWrongForType,  // strict: value is the record type, whose byte count is fixed
  addressNotZero,     // strict: value is the record type (02 to 05), whose address must be 0000
  missingEndOfFile,   // strict: the input ended without an end-of-file record
  oddAddress,         // extended: address is the odd byte address of the record's first byte
  oddByteCount,       // extended, warning: text is the count field and the last byte, padded to a word
  byteAlreadySet,     // image: address is the byte, value what it holds, number the line that set it
  belowOffset,        // image: address is the byte, number the offset (the byte address of word 0)
  beyondDepth,        // image: address is the byte, number the depth in words
  imageTooLarge,      // image: address is the byte, number the most bytes written without a depth
  beyondFormat,       // image: address is the byte, number the last byte address the format's records reach
};

struct Problem {
  ProblemKind kind = ProblemKind::formatCheck;
  std::uint64_t line = 0;    // 1-based; for missingEndOfFile the line after the last one
  std::uint64_t column = 0;  // 1-based, the first ':' is column 1; 0 for formatCheck
  std::uint8_t value = 0;    // see ProblemKind
  std::uint64_t address = 0;  // see ProblemKind
  std::uint64_t number = 0;   // see ProblemKind
  char text[4] = {};          // see ProblemKind
};

// True for the problems that do not stop the file.
bool IsWarning(ProblemKind kind);

// Where problems go. Report is called once per problem, in input order; after
// a problem that is not a warning, the file's conversion ends.
class ProblemSink {
 public:
  virtual ~ProblemSink() = default;
  virtual void Report(const Problem& problem) = 0;
};

// The message of the plain format check.
inline constexpr std::u16string_view kFormatMessage = u"请选择正确格式的文件";

// What is wrong, in words: "checksum mismatch (expected 3C)", or for a
// warning "warning: odd byte count ...". kFormatMessage for formatCheck.
CString DescribeProblem(const Problem& problem);

// The problem as one line of a report, without a line end:
// "FILE:LINE: 请选择正确格式的文件" for the format check, otherwise
// "FILE:LINE:COLUMN: " and DescribeProblem.
CString ProblemLine(std::u16string_view file, const Problem& problem);
