#pragma once
// Motorola S-records read as memory-image input, every record checked as
// strictly as --strict checks Intel HEX:
//
//   S<type><count><address><data><checksum>
//
// S0 a header (checked, its text ignored); S1, S2, S3 data at 16-, 24- and
// 32-bit addresses; S5, S6 the number of data records so far (checked); S7,
// S8, S9 the end (a start address, ignored), after which only blank lines may
// follow. The count is the bytes of address, data and checksum; the checksum
// the ones' complement of the low byte of the sum of count, address and
// data. Blank lines are skipped; an input without an end record is a warning;
// one without any record a problem.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/Problem.h"
#include "convert/records/Pipeline.h"
#include "framework/StdioFile.h"

// Where the data records go.
class DataRecordSink {
 public:
  virtual ~DataRecordSink() = default;
  // size bytes (at least 1) from address on, from line, the first byte's
  // digits at column. Returns the problem that stops the file, if any.
  virtual std::optional<Problem> Data(std::uint64_t address, const std::uint8_t* bytes, size_t size,
                                      std::uint64_t line, std::uint16_t column) = 0;
};

// Reads sourceFile's S-records, their data into data. lineStarted: the
// first line is read already (ReadLine), none of it consumed. Problems go
// to sink; the first that is not a warning stops the file and is returned.
// Holds one record's memory. Throws CFileException.
ConvertOutcome ReadSRecords(CStdioFile& sourceFile, bool lineStarted, DataRecordSink& data, ProblemSink& sink);
