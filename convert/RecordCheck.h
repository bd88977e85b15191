#pragma once
// Taking the current line as a record, with or without strict verification.

#include "convert/RecordProblem.h"
#include "convert/RecordText.h"
#include "framework/StdioFile.h"

// Verifies a record held in record, in this order: one colon only, hex digits
// only, at least count, address, type and checksum, a byte count that matches
// the length, the checksum, a known type (00 to 05), and the byte count that
// types 01 to 05 must have. Returns the first problem with its column (line
// left 0), or none.
RecordError CheckRecord(const RecordText& record);

// Takes the line that sourceFile has just started: checks that it starts
// with ':' (with strict: empty line, noColon; without: formatCheck), reads it
// into record, and with strict verifies it (CheckRecord). Returns the problem
// with its line, or none. Throws CFileException.
RecordError TakeRecord(CStdioFile& sourceFile, bool strict, RecordText& record);

// The strict error for an input that ended after lastLine lines without an
// end-of-file record: reported on the line after the last, column 1.
RecordError MissingEndOfFile(std::uint64_t lastLine);
