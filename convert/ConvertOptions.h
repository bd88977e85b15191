#pragma once
// The opt-in conversions of the command line, beside the two plain methods:
//  - extended: extended segment (02) and linear (04) address records set the
//    base of the data records that follow, so that images above 64 KiB keep
//    their addresses; 02 to 05 write no line of their own;
//  - strict: every record is verified before it is converted, and the first
//    bad one stops the file;
//  - fixChecksums (method 2): every record written carries a valid checksum.
// With all three off the result is the plain method's, byte for byte.

#include "convert/Convert.h"
#include "convert/RecordProblem.h"
#include "framework/StdioFile.h"
#include "framework/String.h"

struct ConvertOptions {
  bool extended = false;
  bool strict = false;
  bool fixChecksums = false;

  bool Any() const { return extended || strict || fixChecksums; }
};

// Converts the lines of sourceFile into desFile, both open. Stops at the end
// of the input, at method 1's end-of-file record, or at the first bad line:
// one that fails the format check, or, with strict, any record that fails
// verification (and a missing end-of-file record once the input has ended).
// Returns what stopped it, or a RecordError that is Ok(). Holds one record's
// worth of memory and allocates nothing per line. Throws CFileException.
RecordError ConvertTextWithOptions(Method method, const ConvertOptions& options,
                                   CStdioFile& sourceFile, CStdioFile& desFile);

// ConvertFile with options: opens the input, creates the output beside it
// (OutputPathFor), converts, closes the output, then the input. The output
// keeps what was written before a bad line. A file error passes out as
// CFileException after both files are closed.
RecordError ConvertFileWithOptions(Method method, const ConvertOptions& options,
                                   const CString& path, const BufferSizes& bufferSizes = {});
