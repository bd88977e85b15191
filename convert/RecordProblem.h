#pragma once
// What can be wrong with a line of Intel HEX records, and where.

#include <cstdint>

#include "framework/String.h"

enum class RecordProblem : std::uint8_t {
  none,
  formatCheck,        // the line does not start with ':' (without strict)
  emptyLine,          // strict: a line with no text
  noColon,            // strict: the first character is not ':'
  notHexDigit,        // strict: a character after the ':' is not 0-9, A-F, a-f
  tooShort,           // strict: fewer than the 10 digits of count, address, type and checksum
  countMismatch,      // strict: the byte count does not match the record's length
  checksumMismatch,   // strict: value is the checksum the record should carry
  unknownType,        // strict: value is the record type, above 05
  countWrongForType,  // strict: value is the record type, whose byte count is fixed
  missingEndOfFile,   // strict: the input ended without an end-of-file record
};

struct RecordError {
  RecordProblem problem = RecordProblem::none;
  std::uint64_t line = 0;    // 1-based; for missingEndOfFile the line after the last one
  std::uint64_t column = 0;  // 1-based, counting the leading colons; 0 for formatCheck
  std::uint8_t value = 0;    // see RecordProblem

  bool Ok() const { return problem == RecordProblem::none; }
};

// The English description of a strict error, such as
// "checksum mismatch (expected 3C)". Not for none or formatCheck.
CString DescribeRecordProblem(const RecordError& error);

// The byte count that record type must have (01: 00, 02 and 04: 02, 03 and
// 05: 04), or -1 when the type's records have any length.
int FixedCountOfType(std::uint8_t type);
