#pragma once
// The record reader: takes the lines of the text-mode reader one by one and
// decodes each into a Record. A well-formed record whose line is all in the
// read buffer is taken in one step, straight from the buffer; any other line
// goes through the reader's general path. Both give the same Record for the
// same line. Allocates nothing.

#include <cstddef>

#include "convert/Record.h"
#include "framework/StdioFile.h"

class RecordSource {
 public:
  explicit RecordSource(CStdioFile& sourceFile) : sourceFile_(sourceFile) {}
  RecordSource(const RecordSource&) = delete;
  RecordSource& operator=(const RecordSource&) = delete;

  // Reads the next line into record, valid until the next call. False at the
  // end of the input. Throws CFileException.
  bool Next(Record& record) { return NextWellFormed(record) || NextInGeneral(record); }

 private:
  // Characters held of a line that does not fit the read buffer: one more
  // than the longest record, so that a line too long for any record shows.
  static constexpr size_t kHeld = kMaxRecordDigits + 1;

  bool NextWellFormed(Record& record);
  bool NextInGeneral(Record& record);

  CStdioFile& sourceFile_;
  char held_[kHeld];
};

// Fills record's fields from its text (record.text and its line set).
void DecodeFields(Record& record);
