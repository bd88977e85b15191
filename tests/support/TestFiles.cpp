/*
 * Gives tests a directory of their own, runs the converters on bytes held in memory, and builds
 * the record lines to feed them. ConvertBytes and ConvertToImageBytes take the same path: write
 * the input into a TempDir, convert with a ProblemRecorder, read the output back and strip the
 * file name from each problem. What they return is read into memory before the directory is
 * removed at the end of the call. HexRecord and SRecord work out count and checksum themselves, so
 * tests give only type, address and data.
 */
#include "tests/support/TestFiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace {

// A problem line without "FILE:" (and the space after it, for a problem of
// the whole file).
std::string WithoutFileName(const std::string& line) {
  // Without a colon, find gives npos, and adding 1 wraps to 0, so the line is kept from its start.
  // "a: b" becomes "b", and "a:3: b" becomes "3: b".
  const size_t after = line.find(':') + 1;
  return line.substr(after < line.size() && line[after] == ' ' ? after + 1 : after);
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexal-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern must be writable and holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the directory, and without them its entries could not
  // be removed. Errors go to ignored, because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

CString TempDir::File(const std::string& name) const { return Utf16FromUtf8((path_ / name).string()); }

void WriteBytes(const CString& path, std::string_view bytes) {
  std::ofstream out(Utf8FromUtf16(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows here as well, since writing to an unopened stream sets its error state.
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
  // ReadBytes throws if there is no output file, so one is required even when the conversion
  // reports failure. ConvertToImageBytes checks with Exists first.
  result.output = ReadBytes(OutputPathFor(method, path));
  // Cuts just past the first colon; unlike in WithoutFileName, a space after it stays.
  for (const std::string& line : recorder.lines) result.problems.push_back(line.substr(line.find(':') + 1));
  return result;
}

Imaged ConvertToImageBytes(const ImageOptions& options, const std::string& input,
                           const std::optional<std::string>& oldOutput, size_t window) {
  TempDir dir;
  // Not .hex, which is the extension of some images.
  const CString path = dir.File("prog.in");
  const CString outputPath = ImageOutputPathFor(options.format, path);
  WriteBytes(path, input);
  // Put in place before the conversion, so that a test can tell whether an older output was kept,
  // replaced or removed.
  if (oldOutput) WriteBytes(outputPath, *oldOutput);
  ProblemRecorder recorder;
  Imaged result;
  ImageBufferSizes sizes;
  sizes.window = window;
  result.converted = ConvertFileToImage(options, path, outputPath, recorder, sizes).Converted();
  if (Exists(outputPath)) result.output = ReadBytes(outputPath);
  for (const std::string& line : recorder.lines) result.problems.push_back(WithoutFileName(line));
  // Anything besides the input and the output, such as a temporary file, is reported by name.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.path() != Utf8FromUtf16(path) && entry.path() != Utf8FromUtf16(outputPath)) {
      result.leftBehind.push_back(entry.path().filename().string());
    }
  }
  return result;
}

ImageOptions ImageOf(ImageFormat format, unsigned width) {
  ImageOptions options;
  options.format = format;
  // The width is in bits: 16 gives 2 bytes.
  options.layout.wordBytes = width / 8;
  return options;
}

namespace {

// start, then bytes in upper-case hex digits, then CR LF.
std::string RecordLine(std::string start, const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    start += digits;
  }
  return start + "\r\n";
}

unsigned SumOf(const std::vector<std::uint8_t>& bytes) {
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  return sum;
}

}  // namespace

std::string HexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data, std::uint8_t type) {
  // The count field is one byte, so data must not exceed 255 bytes.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address & 0xFF), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  // Makes all bytes of the record add up to 0 modulo 256. For address 0x0010 and data 01 02 03 04
  // the sum is 0x1E and the checksum E2; a low byte of 0 gives 0x100, which the cast turns into 0.
  bytes.push_back(static_cast<std::uint8_t>(0x100 - (SumOf(bytes) & 0xFF)));
  return RecordLine(":", bytes);
}

std::string SRecord(char type, std::uint32_t address, const std::vector<std::uint8_t>& data) {
  const unsigned addressBytes = std::string("0159").find(type) != std::string::npos ? 2
                                : std::string("268").find(type) != std::string::npos ? 3
                                                                                      : 4;
  // The count covers address, data and the checksum: S1 with 2 data bytes gives 2 + 2 + 1 = 5.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(addressBytes + data.size() + 1)};
  // Highest byte first. Testing before the decrement lets the unsigned i end at 0: three bytes of
  // 0x123456 go out as 12 34 56.
  for (unsigned i = addressBytes; i-- > 0;) bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The complement of the sum's low byte, without the 1 that HexRecord's checksum adds. S1 at
  // 0x0010 with data 01 02 sums to 0x18, which gives E7.
  bytes.push_back(static_cast<std::uint8_t>(~SumOf(bytes)));
  return RecordLine(std::string("S") + type, bytes);
}

// Record type 04, whose value supplies the upper 16 address bits: 0x0800 gives ":020000040800F2".
std::string LinearBase(std::uint16_t upper) {
  return HexRecord(0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)}, 0x04);
}

// Record type 02, whose value is a segment counted in units of 16 bytes: 0x1000 gives
// ":020000021000EC", a base of 0x10000.
std::string SegmentBase(std::uint16_t segment) {
  return HexRecord(0, {static_cast<std::uint8_t>(segment >> 8), static_cast<std::uint8_t>(segment & 0xFF)}, 0x02);
}
