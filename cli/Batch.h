#pragma once
// Running wexal-convert: one request, one exit status.

#include <vector>

#include "cli/Options.h"
#include "framework/String.h"

enum ExitStatus : int {
  kExitConverted = 0,
  kExitFormatFailure = 1,
  kExitFileError = 2,
  kExitUsage = 64,
};

// Runs the command line (the arguments after the program name). Messages go
// to standard error; converted text of "-" to standard output.
int RunCommandLine(const std::vector<CString>& arguments);
