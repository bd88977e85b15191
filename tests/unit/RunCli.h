#pragma once
// Running the built wexal-convert (named by the environment variable
// WEXAL_CONVERT) as a script would, and other tools through the shell.

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

struct CliRun {
  int status;  // the exit status, -1 when it did not exit
  std::string out;
  std::string err;
};

// Runs wexal-convert in dir with args, input on its standard input; its
// standard output and error are kept in dir as .stdout and .stderr.
CliRun RunCli(const TempDir& dir, std::vector<std::string> args, const std::string& input = "");

struct ShellRun {
  int status;  // the exit status, -1 when it did not exit
  std::string out;
};

// Runs a shell command; its standard output and exit status.
ShellRun Shell(const std::string& command);

// text in single quotes, for a shell command (text holds no single quote).
std::string Quoted(const std::string& text);

// True when the shell finds program.
bool HaveProgram(const std::string& program);
