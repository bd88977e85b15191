#include "convert/Endpoint.h"

void OpenInput(CStdioFile& file, const CString& path) {
  if (path == kStandardStream) {
    file.Attach(OsFile::StandardInput(CString(kStandardInputName)), CStdioFile::Mode::read);
  } else {
    file.Open(path, CStdioFile::Mode::read);
  }
}

OsFile OpenBinaryInput(const CString& path) {
  return path == kStandardStream ? OsFile::StandardInput(CString(kStandardInputName)) : OsFile::OpenToRead(path);
}

void OpenOutput(CStdioFile& file, const CString& path) {
  if (path == kStandardStream) {
    file.Attach(OsFile::StandardOutput(CString(kStandardOutputName)), CStdioFile::Mode::write);
  } else {
    file.Attach(OsFile::CreateReplacement(path), CStdioFile::Mode::write);
  }
}

CString InputNameOf(const CString& path) { return path == kStandardStream ? CString(kStandardInputName) : path; }
