#include "RunCli.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

CliRun RunCli(const TempDir& dir, std::vector<std::string> args, const std::string& input) {
  const char* program = std::getenv("WEXAL_CONVERT");
  if (program == nullptr) throw std::runtime_error("WEXAL_CONVERT is not set");
  const CString inPath = dir.File(".stdin"), outPath = dir.File(".stdout"), errPath = dir.File(".stderr");
  WriteBytes(inPath, input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    const int in = open(Utf8FromUtf16(inPath).c_str(), O_RDONLY);
    const int out = open(Utf8FromUtf16(outPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(Utf8FromUtf16(errPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(outPath), ReadBytes(errPath)};
}


ShellRun Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::string out;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool HaveProgram(const std::string& program) {
  return Shell("command -v " + Quoted(program) + " >/dev/null 2>&1").status == 0;
}
