#pragma once
// The checks on each line: the plain format check, and the strict
// verification of a record.

#include <cstddef>
#include <optional>

#include "convert/Problem.h"
#include "convert/records/Record.h"

// The plain check: the line starts with ':'. formatCheck when it does not.
std::optional<Problem> CheckFormat(const Record& record);

// The strict verification, in this order: the line starts with one ':'
// (emptyLine, noColon, notHexDigit at column 2), hex digits only, at least
// count, address, type and checksum, a byte count that matches the length,
// the checksum, a known type (00 to 05), the byte count and the address 0000
// that types 01 to 05 must have (01 may carry any address). The first
// problem found, or none. The record is decoded first (Record::Decode).
std::optional<Problem> CheckStrictly(const Record& record);

// Count, address, type and checksum: the digits of a record without data.
inline constexpr size_t kShortestRecordDigits = kDataAt + 2;

// True for a data record that CheckStrictly passes, by a quick look that
// sees most sound records: one colon, decoded, exactly as long as its count
// says and all its bytes summing to 0. False says nothing: CheckStrictly
// decides.
inline bool IsSoundDataRecord(const Record& record) {
  return record.decoded && record.colons == 1 && record.type == RecordType::data && record.byteSum == 0 &&
         !record.RestInFile() && record.text.size() == kShortestRecordDigits + 2 * static_cast<size_t>(record.count);
}

// The strict problem of an input that ended after lastLine lines without an
// end-of-file record: reported on the line after the last, column 1.
Problem MissingEndOfFile(std::uint64_t lastLine);

// The problems of a memory-image input that ends without an end record
// after lastLine lines (a warning, on the line after the last, no column),
// and of one without any record.
Problem NoEndOfFile(std::uint64_t lastLine);
Problem NoRecord();
