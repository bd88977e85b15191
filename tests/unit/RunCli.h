#pragma once
// Running the built wexal-convert (named by the environment variable
// WEXAL_CONVERT) as a script would.

#include <string>
#include <vector>

#include "TestFiles.h"

struct CliRun {
  int status;  // the exit status, -1 when it did not exit
  std::string out;
  std::string err;
};

// Runs wexal-convert in dir with args, input on its standard input; its
// standard output and error are kept in dir as .stdout and .stderr.
CliRun RunCli(const TempDir& dir, std::vector<std::string> args, const std::string& input = "");
