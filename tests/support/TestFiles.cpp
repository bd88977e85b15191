#include "tests/support/TestFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexal-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

CString TempDir::File(const std::string& name) const { return Utf16FromUtf8((path_ / name).string()); }

void WriteBytes(const CString& path, std::string_view bytes) {
  std::ofstream out(Utf8FromUtf16(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file");
}

std::string ReadBytes(const CString& path) {
  std::ifstream in(Utf8FromUtf16(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Utf8FromUtf16(path));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const CString& path) { return std::filesystem::exists(Utf8FromUtf16(path)); }

Converted ConvertBytes(Method method, const ConvertOptions& options, const std::string& input,
                       const BufferSizes& sizes) {
  TempDir dir;
  const CString path = dir.File("prog.hex");
  WriteBytes(path, input);
  ProblemRecorder recorder;
  Converted result;
  result.converted = ConvertFile(method, options, path, recorder, sizes).Converted();
  result.output = ReadBytes(OutputPathFor(method, path));
  for (const std::string& line : recorder.lines) result.problems.push_back(line.substr(line.find(':') + 1));
  return result;
}
