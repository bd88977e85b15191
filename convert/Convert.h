#pragma once
// Converting one file of Intel HEX records into a word-addressed form.
//
// Method 1 writes a word image: per record before the end-of-file record,
// "@" + word address + " " + each data word byte-swapped. Method 2 writes each
// record back with its address halved and its data bytes swapped in pairs.
// Every output line ends in CR LF.

#include <cstdint>
#include <functional>

#include "framework/StdioFile.h"
#include "framework/String.h"

enum class Method { one = 1, two = 2 };

// How a conversion ended.
struct ConvertResult {
  std::uint64_t failedLine = 0;  // the 1-based line that failed the format check, or 0
  bool FormatOk() const { return failedLine == 0; }
};

// Called with the failing line's number when a line fails the format check,
// while both files are still open.
using FormatErrorHandler = std::function<void(std::uint64_t lineNumber)>;

struct BufferSizes {
  size_t read = CStdioFile::kDefaultBufferSize;
  size_t write = CStdioFile::kDefaultBufferSize;
};

// Converts the lines of sourceFile into desFile, both open. Stops at the end
// of the input, at method 1's end-of-file record, or at the first line that
// fails the format check. Throws CFileException.
ConvertResult ConvertText(Method method, CStdioFile& sourceFile, CStdioFile& desFile);

// The output path of method for inputPath.
CString OutputPathFor(Method method, const CString& inputPath);

// Opens the file at path for reading, then creates its output beside it,
// runs convert(sourceFile, desFile), closes the output, then the input, and
// returns what convert returned. A file error passes out as CFileException
// after both files are closed; when the input cannot be opened no output is
// created.
template <class Convert>
auto WithFilesOf(Method method, const CString& path, const BufferSizes& bufferSizes, Convert&& convert) {
  CStdioFile sourceFile(bufferSizes.read);
  CStdioFile desFile(bufferSizes.write);
  sourceFile.Open(path, CStdioFile::Mode::read);
  desFile.Open(OutputPathFor(method, path), CStdioFile::Mode::write);
  const auto result = convert(sourceFile, desFile);
  desFile.Close();
  sourceFile.Close();
  return result;
}

// Converts the file at path into its output file beside it (OutputPath):
// opens the input, then creates the output, converts, calls onFormatError if
// a line fails the format check, closes the output, then the input. A file
// error passes out as CFileException after both files are closed; the output
// keeps what was written, and when the input cannot be opened no output is
// created. Holds memory of the two buffers only, whatever the input.
ConvertResult ConvertFile(Method method, const CString& path,
                          const FormatErrorHandler& onFormatError,
                          const BufferSizes& bufferSizes = {});

// The program's two converters: a line that fails the format check shows
// "请选择正确格式的文件" through AfxMessageBox. Throw CFileException.
void ConvertMethod1(const CString& path);
void ConvertMethod2(const CString& path);
