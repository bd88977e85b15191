#pragma once
// Real files for the tests and the fuzz targets: a fresh folder (under
// $TMPDIR, or /tmp), removed afterwards, files written and read byte for
// byte, and a recorder of the problems the conversion reports.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/words/Convert.h"
#include "convert/image/ConvertImage.h"
#include "cli/ProblemLines.h"
#include "convert/Problem.h"
#include "framework/String.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of name inside the folder, as the converter takes it.
  CString File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Throw std::runtime_error when the file cannot be written or read.
void WriteBytes(const CString& path, std::string_view bytes);
std::string ReadBytes(const CString& path);
bool Exists(const CString& path);

// Records every problem reported to it, each also as the command line
// prints it for a file of the name given (CommandLineProblem).
class ProblemRecorder final : public ProblemSink {
 public:
  explicit ProblemRecorder(std::u16string_view fileName = u"prog.hex") : fileName_(fileName) {}
  void Report(const Problem& problem) override {
    problems.push_back(problem);
    lines.push_back(Utf8FromUtf16(CommandLineProblem(fileName_, problem)));
  }
  std::vector<Problem> problems;
  std::vector<std::string> lines;

 private:
  CString fileName_;
};

// A conversion of input bytes from a real file, prog.hex in a fresh folder.
struct Converted {
  std::string output;                 // the bytes of the output file
  std::vector<std::string> problems;  // each as "LINE[:COLUMN]: text", in the order reported
  bool converted = false;             // no problem stopped it

  // The problem that stopped the conversion ("LINE[:COLUMN]: text"), or "".
  std::string Error() const { return converted || problems.empty() ? "" : problems.back(); }
};

Converted ConvertBytes(Method method, const ConvertOptions& options, const std::string& input,
                       const BufferSizes& sizes = {});

// One Intel HEX record line with a valid checksum, ended by CR LF: type 00
// by default. HexRecord(0x0010, {1, 2}) is ":0200100001020C\r\n".
std::string HexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data, std::uint8_t type = 0x00);
// The end-of-file record line.
inline const std::string kEndOfFile = ":00000001FF\r\n";

// One Motorola S-record line of type (a digit) with a valid checksum, ended
// by CR LF; its address takes 2, 3 or 4 bytes as the type says.
std::string SRecord(char type, std::uint32_t address, const std::vector<std::uint8_t>& data);
// An extended linear (04) or segment (02) address record line.
std::string LinearBase(std::uint16_t upper);
std::string SegmentBase(std::uint16_t segment);

// A memory image of input bytes from a real file, prog.in in a fresh
// folder, written beside it (ImageOutputPathFor).
struct Imaged {
  std::optional<std::string> output;    // the bytes of the output file, if there is one
  std::vector<std::string> problems;    // each as "LINE:COLUMN: text", in the order reported
  bool converted = false;               // no problem stopped it
  std::vector<std::string> leftBehind;  // the other files in the folder afterwards

  // The problem that stopped the conversion ("LINE:COLUMN: text"), or "".
  std::string Error() const { return converted || problems.empty() ? "" : problems.back(); }
};

// oldOutput: the bytes of an output that is there before the conversion;
// window: ImageBufferSizes::window.
Imaged ConvertToImageBytes(const ImageOptions& options, const std::string& input,
                           const std::optional<std::string>& oldOutput = std::nullopt,
                           size_t window = ImageBufferSizes{}.window);

// A layout of width bits, little-endian, from byte 0, no depth, fill 00.
ImageOptions ImageOf(ImageFormat format, unsigned width = 16);
