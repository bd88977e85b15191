#pragma once
// The line loops of the two methods, on open files.

#include "convert/Convert.h"

ConvertResult ConvertLinesMethod1(CStdioFile& sourceFile, CStdioFile& desFile);
ConvertResult ConvertLinesMethod2(CStdioFile& sourceFile, CStdioFile& desFile);
