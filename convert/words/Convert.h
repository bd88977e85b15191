#pragma once
// Converting one file of Intel HEX records into a word-addressed form.
//
//  - Method::wordImage (method 1): per record before the end-of-file record,
//    "@" + word address + " " + each data word byte-swapped;
//  - Method::wordRecords (method 2): each record back with its address halved
//    and its data bytes swapped in pairs.
// Every output line ends in CR LF. Without options the conversion is the
// program's, byte for byte; the options are the command line's.

#include <cstdint>

#include "convert/records/Pipeline.h"
#include "convert/Problem.h"
#include "framework/StdioFile.h"
#include "framework/String.h"

enum class Method : std::uint8_t { wordImage = 1, wordRecords = 2 };

struct ConvertOptions {
  bool extended = false;      // honour extended address records (02, 04)
  bool strict = false;        // verify every record; the first bad one stops the file
  bool fixChecksums = false;  // method 2: every whole record written gets a valid checksum
  // Without extended addressing: say at the end, once per kind, where the
  // output is not the file's memory (PlainWarnings). The output is the same.
  bool warnWhereNotMemory = false;
};

struct BufferSizes {
  size_t read = CStdioFile::DefaultBufferSize();
  size_t write = CStdioFile::DefaultBufferSize();
};

// Converts the lines of sourceFile into desFile, both open, reporting
// problems to sink as they are found (and with warnWhereNotMemory, the plain
// methods' warnings after them). Stops at the end of the input, at
// method 1's end-of-file record, or at the first problem that is not a
// warning. Throws CFileException.
ConvertOutcome ConvertText(Method method, const ConvertOptions& options, CStdioFile& sourceFile,
                           CStdioFile& desFile, ProblemSink& sink);

// The output path of method for inputPath: its last four characters replaced
// by "_converted.txt" (method 1) or "_converted2.txt" (method 2).
CString OutputPathFor(Method method, const CString& inputPath);

// Converts the file at path into its output beside it (OutputPathFor): opens
// the input, then creates the output, converts (reporting to sink while both
// files are open), closes the output, then the input. The output keeps what
// was written before a problem that stopped it. A file error passes out as
// CFileException after both files are closed; when the input cannot be
// opened no output is created. Holds the memory of the two buffers only,
// whatever the input.
ConvertOutcome ConvertFile(Method method, const ConvertOptions& options, const CString& path, ProblemSink& sink,
                           const BufferSizes& bufferSizes = {});
