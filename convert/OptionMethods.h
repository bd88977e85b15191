#pragma once
// The line loops of the two methods with options, on open files.

#include "convert/ConvertOptions.h"

RecordError ConvertLinesWithOptions1(const ConvertOptions& options, CStdioFile& sourceFile,
                                     CStdioFile& desFile);
RecordError ConvertLinesWithOptions2(const ConvertOptions& options, CStdioFile& sourceFile,
                                     CStdioFile& desFile);
