// Prints the size in bytes of a text file's default buffer, by which the
// fault matrix sizes its full disks.

#include <cstdio>

#include "framework/StdioFile.h"

int main() {
  std::printf("%zu\n", CStdioFile::kDefaultBufferSize);
  return 0;
}
