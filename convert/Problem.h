#pragma once
// What the conversion finds wrong with its input, and where: plain data,
// reported to a sink that the caller passes in, at the moment it is found.
// The conversion never decides how a problem is shown; the words for each
// kind are in ProblemText.h.

#include <cstdint>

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
  byteAlreadySet,     // image: address is the byte, value what it holds, held the place that set it
  belowOffset,        // image: address is the byte, number the offset (the byte address of word 0)
  beyondDepth,        // image: address is the byte, number the depth in words
  beyondLaneDepth,    // image: address is the byte, number the depth of each lane in words, value its lane
  imageTooLarge,      // image: address is the byte, number the most bytes written without a depth
  beyondFormat,       // image: address is the byte, number the last byte address the format's records reach
  crcOverNothing,     // image: value is the CRC's index in kCrcKinds, number where it goes; no byte below it
  crcOnInputBytes,    // image: address is the first byte an input set where the CRC goes, value and number as above
  noEndOfFile,        // image, warning: the input ended without an end record (line: after the last; no column)
  noRecord,           // image: the input holds no record at all (no line, no column)
  emptyBinary,        // image: a binary input of no bytes (no line, no column)
  unknownInput,       // image: the first character is neither ':' nor 'S'
  // S-records (image inputs), checked as --strict checks Intel HEX; the
  // problems they share with it (notHexDigit, tooShort, countMismatch,
  // checksumMismatch) are those kinds.
  srecNoS,            // a line that does not start with 'S'
  srecUnknownType,    // value is the type digit (a character), not 0-3 or 5-9
  srecCountWrong,     // value the type digit: an S5/S6 whose count is not the data records read, number that count
  srecAfterEnd,       // a record after the end record (S7, S8, S9)
  // Warnings of the plain methods, once per file at its end (no column): line
  // is the first record of the kind, number how many there were.
  addressRecordAsData,   // method 1: 02 to 05 records written as data
  addressRecordSwapped,  // method 2: 02 to 05 records written with their value's bytes swapped
  droppedOddByte,        // method 1: data records of an odd count, the last byte not written
  plainOddAddress,       // data records at an odd address, written at the word below
};

// A place in one of the inputs: its index in the order they are read, and
// the line (for a binary input the byte's offset) and column there.
struct InputPlace {
  std::uint16_t input = 0;
  std::uint64_t line = 0;    // 1-based; for a binary input the byte's offset from 0
  std::uint64_t column = 0;  // 1-based, the first ':' is column 1; 0: none
};

struct Problem {
  ProblemKind kind = ProblemKind::formatCheck;
  std::uint16_t input = 0;   // the input, as in InputPlace
  std::uint64_t line = 0;    // 1-based; for missingEndOfFile the line after the last one
  std::uint64_t column = 0;  // 1-based, the first ':' is column 1; 0 for formatCheck
  std::uint8_t value = 0;    // see ProblemKind
  std::uint64_t address = 0;  // see ProblemKind
  std::uint64_t number = 0;   // see ProblemKind
  char text[4] = {};          // see ProblemKind
  InputPlace held;            // byteAlreadySet: where the byte was set before
};

// Where problems go. Report is called once per problem, in input order; after
// a problem that is not a warning, the file's conversion ends.
class ProblemSink {
 public:
  virtual ~ProblemSink() = default;
  virtual void Report(const Problem& problem) = 0;
};
