// Fuzz target: memory images (--format) of arbitrary input. The first three
// bytes choose the options (format, width, byte order, depth, offset, fill,
// several inputs merged, the later byte winning), the rest is the input
// file, or when merged the inputs, separated by 0xFF bytes, each a file of
// records or, after a 0x01 byte and one of its address / 16, a binary file.
// The converter, run on a real file with two buffer sizes over an older
// output, must give the model's image, or its
// problem and the older output untouched. A difference, or a file error,
// prints the case and aborts, so that the fuzzer keeps the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ProblemLines.h"
#include "convert/image/ConvertImage.h"
#include "framework/FileException.h"
#include "fuzz/Escaped.h"
#include "fuzz/ImageModel.h"
#include "tests/support/TestFiles.h"

namespace {

// Images of more words than this are passed over: the model renders every
// word one at a time.
constexpr std::uint64_t kMaxWords = 4096;

constexpr std::uint64_t kOffsets[] = {0, 1, 2, 3, 7, 0x10, 0x11, 0xFFFF, 0x10000, 0x10001, 0xFFFFFFFF, 0x100000000};
constexpr std::uint8_t kFills[] = {0x00, 0xFF, 0x5A};
constexpr unsigned kWidths[] = {8, 16, 32, 64};
constexpr unsigned kFormats = 8;  // the formats, in the order of ImageFormat and of the model's
constexpr unsigned kRecordBytes[] = {1, 2, 3, 16, 250, 251, 252};
// Each input runs with the default buffers and with one of the small pairs,
// picked by its size.
constexpr BufferSizes kBufferSizes[] = {
    {CStdioFile::kDefaultBufferSize, CStdioFile::kDefaultBufferSize}, {2, 3}, {7, 61}};
const std::string kOldOutput = "an older image\r\n";

struct Case {
  ImageModelRequest model;
  ImageOptions options;
  std::string_view input;
  bool merge = false;
  std::vector<ImageModelInput> inputs;  // named in.hex for one, in0, in1, ... when merged
};

std::vector<ImageModelInput> InputsOf(std::string_view input, bool merge) {
  if (!merge) return {{"", std::string(input), std::nullopt}};
  std::vector<ImageModelInput> inputs;
  for (size_t start = 0;;) {
    const size_t end = std::min(input.find('\xFF', start), input.size());
    ImageModelInput part{"in" + std::to_string(inputs.size()), std::string(input.substr(start, end - start)),
                         std::nullopt};
    if (!part.bytes.empty() && part.bytes[0] == '\x01') {
      part.binaryAt = part.bytes.size() > 1 ? static_cast<unsigned char>(part.bytes[1]) * 16u : 0u;
      part.bytes = part.bytes.substr(std::min<size_t>(2, part.bytes.size()));
    }
    inputs.push_back(part);
    if (end == input.size()) break;
    start = end + 1;
  }
  return inputs;
}

Case CaseOf(const std::uint8_t* data, size_t size) {
  Case c;
  c.model.format = static_cast<ImageModelRequest::Format>(data[0] % kFormats);
  c.model.width = kWidths[data[0] / kFormats % 4];
  c.model.bigEndian = data[0] / (4 * kFormats) % 2 == 1;
  const bool byteRecords =
      c.model.format == ImageModelRequest::Format::ihex || c.model.format == ImageModelRequest::Format::srec;
  if (data[1] >= 128 && !byteRecords) c.model.depth = data[1] - 127u;  // no depth for the byte records
  c.model.recordBytes = byteRecords ? kRecordBytes[data[1] % std::size(kRecordBytes)] : 16;
  c.model.header = data[1] % 2 == 0;
  c.model.offset = kOffsets[data[2] % std::size(kOffsets)];
  c.model.fill = kFills[data[2] / std::size(kOffsets) % std::size(kFills)];
  c.options.format = static_cast<ImageFormat>(data[0] % kFormats);
  c.options.writer.recordBytes = c.model.recordBytes;
  c.options.writer.header = c.model.format != ImageModelRequest::Format::lattice || c.model.header;
  c.options.layout.wordBytes = c.model.width / 8;
  c.options.layout.bigEndian = c.model.bigEndian;
  c.options.layout.depth = c.model.depth;
  c.options.layout.offset = c.model.offset;
  c.options.layout.fill = c.model.fill;
  c.merge = data[2] / (std::size(kOffsets) * std::size(kFills)) % 2 == 1;
  c.model.overlapLater = data[2] / (std::size(kOffsets) * std::size(kFills)) / 2 % 2 == 1;
  c.options.overlap = c.model.overlapLater ? OverlapRule::later : OverlapRule::refuse;
  c.input = {reinterpret_cast<const char*>(data + 3), size - 3};
  c.inputs = InputsOf(c.input, c.merge);
  return c;
}

std::string Describe(const Case& c) {
  const char* names[] = {"vmem", "mif", "coe", "lattice", "bin", "ihex", "srec", "quartus-hex"};
  std::string text = std::string("--format ") + names[static_cast<int>(c.model.format)] + " --width " +
                     std::to_string(c.model.width) + (c.model.bigEndian ? " --big-endian" : "") + " --offset " +
                     std::to_string(c.model.offset) + " --fill " + std::to_string(c.model.fill);
  if (c.model.depth) text += " --depth " + std::to_string(*c.model.depth);
  if (c.model.overlapLater) text += " --overlap later";
  if (c.merge) text += " --merge (" + std::to_string(c.inputs.size()) + " inputs)";
  if (!c.options.writer.header) text += " --no-header";
  if (c.model.format == ImageModelRequest::Format::ihex || c.model.format == ImageModelRequest::Format::srec) {
    text += " --record-bytes " + std::to_string(c.model.recordBytes);
  }
  return text;
}

[[noreturn]] void Fail(const std::string& what, const Case& c) {
  std::fprintf(stderr, "\nfuzz: %s\n  options: %s\n  input (%zu bytes): \"%s\"\n", what.c_str(), Describe(c).c_str(),
               c.input.size(), Escaped(c.input).c_str());
  std::abort();
}

struct Run {
  bool converted = false;
  std::string problems;  // each "LINE:COLUMN: text\n"
  std::string output;    // the output file afterwards
};

Run Convert(const Case& c, const TempDir& folder, const BufferSizes& sizes) {
  const CString output = folder.File("out");
  std::vector<ImageInput> inputs;
  for (const ImageModelInput& input : c.inputs) {
    const CString path = folder.File(input.name.empty() ? "in.hex" : input.name);
    WriteBytes(path, input.bytes);
    inputs.push_back({path, input.binaryAt});
  }
  WriteBytes(output, kOldOutput);
  struct Recorder final : ProblemSink {
    std::vector<InputName> names;
    bool named = false;
    std::string folder;
    std::string lines;
    void Report(const Problem& problem) override {
      std::string line = Utf8FromUtf16(CommandLineProblem(names, problem));
      for (size_t at; (at = line.find(folder)) != std::string::npos;) line.erase(at, folder.size());
      // One input is not named: without its name's ":" (and ": " for a problem of the whole file).
      if (!named) line = line.substr(line.find(':') + (line[line.find(':') + 1] == ' ' ? 2 : 1));
      lines += line + "\n";
    }
  } recorder;
  recorder.names = InputNamesOf(inputs);
  recorder.named = c.merge;
  recorder.folder = folder.Path().string() + "/";
  Run run;
  try {
    run.converted = ConvertInputsToImage(c.options, inputs, output, recorder, sizes).Converted();
  } catch (const CFileException& error) {
    Fail(std::string("unexpected file error: ") + error.what(), c);
  }
  run.problems = recorder.lines;
  run.output = ReadBytes(output);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const TempDir folder;  // under $TMPDIR: fuzz/run.sh makes that a tmpfs
  const Case c = CaseOf(data, size);
  const ImageModelResult model = ImageModelConvert(c.model, c.inputs, kMaxWords);
  if (model.problem.empty() && model.words > kMaxWords) return 0;
  for (const BufferSizes& sizes : {kBufferSizes[0], kBufferSizes[1 + size % 2]}) {
    const Run run = Convert(c, folder, sizes);
    const std::string where = " (read buffer " + std::to_string(sizes.read) + ")";
    if (model.problem.empty()) {
      if (!run.converted || run.problems != model.warnings) {
        Fail("the model warns " + model.warnings + ", the converter reports " + run.problems + where, c);
      }
      if (run.output != model.output) {
        Fail("images differ" + where + "\n  model:     \"" + Escaped(model.output) + "\"\n  converter: \"" +
                 Escaped(run.output) + "\"",
             c);
      }
    } else {
      if (run.converted || run.problems != model.warnings + model.problem + "\n") {
        Fail("the model reports " + model.problem + ", the converter " + run.problems + where, c);
      }
      if (run.output != kOldOutput) Fail("the older output was changed after a problem" + where, c);
    }
  }
  return 0;
}
