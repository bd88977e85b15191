// Fuzz target: memory images (--format) of arbitrary input. The first three
// bytes choose the options (format, width, byte order, depth, offset, fill,
// several inputs merged, the later byte winning), the rest is the input
// file, or when merged the inputs, separated by 0xFF bytes, each a file of
// records or, after a 0x01 byte and one of its address / 16, a binary file.
// After a 0xFE byte in place of the input, 16 bytes choose the steps
// between reading and writing (range, fill range, CRC, lanes, interleave;
// CaseOf tells how) and the input follows them.
// The converter, run on memory files (now and then real ones) over an older
// output, must give the model's image (with steps, its CRC and its lanes),
// or its problem and the older output untouched. A difference, or a file error,
// prints the case and aborts, so that the fuzzer keeps the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ProblemLines.h"
#include "convert/OutputPath.h"
#include "convert/image/ConvertImage.h"
#include "framework/FileException.h"
#include "fuzz/Escaped.h"
#include "fuzz/ImageModel.h"
#include "fuzz/KeptBlocks.h"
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
// Each input runs with the first, which reads any input the fuzzer makes
// (4096 bytes at most) in one piece as the default buffers do; one in
// kSmallEvery with one of the small pairs as well, which read and write a
// byte or a few at a time. Every other input is written while it is read
// where it can be, a smallest window at a time (kDrainedEvery).
constexpr BufferSizes kBufferSizes[] = {{size_t{1} << 13, size_t{1} << 13}, {2, 3}, {7, 61}};
constexpr size_t kDrainedEvery = 2;
constexpr size_t kSmallEvery = 4;
// One input in this many goes through real files (a tmpfs) too.
constexpr size_t kRealFileEvery = 64;
const std::string kOldOutput = "an older image\r\n";

struct Case {
  ImageModelRequest model;
  ImageOptions options;
  std::string_view input;
  bool merge = false;
  std::vector<ImageModelInput> inputs;  // named in.hex for one, in0, in1, ... when merged
  std::string steps;                    // the steps, as options
  unsigned addressMask = 0xFFF;         // of the steps' addresses above the offset
};

// The byte that, in place of the input, starts the bytes of the steps.
constexpr std::uint8_t kStepsMark = 0xFE;
constexpr size_t kStepsBytes = 16;

// The steps' addresses are below 4 KiB above the offset for one input in
// kWideEvery (picked by the sum of its bytes) and below 256 for the others:
// the model fills, sums and renders one byte at a time, and a fill range of
// 4 KiB makes an image of as many words.
constexpr unsigned kWideEvery = 64;

// An address from two bytes, at most mask above base.
std::uint64_t Address(const std::uint8_t* p, std::uint64_t base, unsigned mask) {
  return base + ((p[0] | unsigned{p[1]} << 8) & mask);
}

// The range from two such addresses, or none when they make none.
std::optional<AddressRange> RangeOf(const std::uint8_t* p, std::uint64_t base, unsigned mask) {
  const AddressRange range{Address(p, base, mask), Address(p + 2, base, mask)};
  if (range.start >= range.end) return std::nullopt;
  return range;
}

std::optional<ModelRange> ModelOf(const std::optional<AddressRange>& range) {
  if (!range) return std::nullopt;
  return ModelRange{range->start, range->end};
}

std::string RangeText(const AddressRange& range) {
  return std::to_string(range.start) + ":" + std::to_string(range.end);
}

// The steps of s (kStepsBytes): s[0] the flags (1 --range, 2 --fill-range,
// 4 --crc, 8 --lanes, 16 --crc-big-endian, 32 --crc-range, 64
// --lane-bytes 2, 128 --interleave, of the inputs merged, in place of
// --lanes); s[1] the CRC (its low three bits) and the lanes (2 to 5); then
// pairs of addresses from the offset on (RangeOf): the range, the fill
// range, the CRC's address, its range. What the command line refuses as a
// usage error is left out.
void TakeSteps(Case& c, const std::uint8_t* s) {
  ImageTransforms& t = c.options.steps.transforms;
  const std::uint64_t base = std::min<std::uint64_t>(c.model.offset, kAddressSpaceEnd - 0x1000);
  const unsigned mask = c.addressMask;
  if ((s[0] & 1) != 0) t.range = RangeOf(s + 2, base, mask);
  if ((s[0] & 2) != 0) t.fillRange = RangeOf(s + 6, base, mask);
  const bool interleave = (s[0] & 128) != 0 && c.merge && c.inputs.size() >= 2;
  if (interleave) {
    c.options.steps.interleave = static_cast<unsigned>(c.inputs.size());
  } else if ((s[0] & 8) != 0) {
    t.lanes = 2 + s[1] / 8 % 4;
  }
  if (interleave || t.lanes > 1) t.laneBytes = (s[0] & 64) != 0 ? 2 : 1;
  const ImageModelCrcKind& kind = kImageModelCrcKinds[s[1] % std::size(kImageModelCrcKinds)];
  if ((s[0] & 4) != 0) {
    const CrcKind* const crc = CrcNamed(std::u16string(kind.name, kind.name + std::strlen(kind.name)));
    const CrcPlacement placement{crc, Address(s + 10, base, mask),
                                 (s[0] & 32) != 0 ? RangeOf(s + 12, base, mask) : std::nullopt, (s[0] & 16) != 0};
    const bool overlaps = placement.range && placement.range->Overlaps(placement.Stored());
    if (!overlaps && placement.at >= c.model.offset) t.crc = placement;
    c.model.crcName = kind.name;
  }
  // Past the depth of every lane, or the 256 MiB of a dense image.
  const std::uint64_t limit = c.model.depth ? c.model.offset + *c.model.depth * (c.model.width / 8) * t.lanes
                                            : UINT64_MAX;
  if (t.fillRange && (t.fillRange->start < c.model.offset || t.fillRange->end > limit)) t.fillRange.reset();
  if (t.crc && t.crc->Stored().end > limit) t.crc.reset();
  t.offset = c.model.offset;

  StepsModelRequest& m = c.model.steps.emplace();
  m.range = ModelOf(t.range);
  m.fillRange = ModelOf(t.fillRange);
  if (t.crc) {
    m.crc = ModelCrc{kind.width, kind.poly, kind.init, kind.reflectIn, kind.reflectOut, kind.xorOut, t.crc->at,
                     ModelOf(t.crc->range), t.crc->bigEndian};
  }
  m.offset = c.model.offset;
  m.lanes = t.lanes;
  m.laneBytes = t.laneBytes;
  m.fill = c.model.fill;
  c.model.interleave = interleave;
  c.model.name = c.inputs.size() == 1 ? c.inputs.front().name : "out";

  if (t.range) c.steps += " --range " + RangeText(*t.range);
  if (t.fillRange) c.steps += " --fill-range " + RangeText(*t.fillRange);
  if (t.crc) {
    c.steps += " --crc " + c.model.crcName + " --crc-at " + std::to_string(t.crc->at);
    if (t.crc->range) c.steps += " --crc-range " + RangeText(*t.crc->range);
    if (t.crc->bigEndian) c.steps += " --crc-big-endian";
  }
  if (t.lanes > 1) c.steps += " --lanes " + std::to_string(t.lanes);
  if (interleave) c.steps += " --interleave " + std::to_string(c.inputs.size());
  if (t.laneBytes != 1) c.steps += " --lane-bytes 2";
}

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
  const bool stepped = size >= 4 + kStepsBytes && data[3] == kStepsMark;
  const size_t inputAt = stepped ? 4 + kStepsBytes : 3;
  c.input = {reinterpret_cast<const char*>(data + inputAt), size - inputAt};
  c.inputs = InputsOf(c.input, c.merge);
  if (stepped) {
    c.addressMask = std::accumulate(data, data + size, 0u) % kWideEvery == 0 ? 0xFFF : 0xFF;
    TakeSteps(c, data + 4);
  }
  return c;
}

std::string Describe(const Case& c) {
  const char* names[] = {"vmem", "mif", "coe", "lattice", "bin", "ihex", "srec", "quartus-hex"};
  std::string text = std::string("--format ") + names[static_cast<int>(c.model.format)] + " --width " +
                     std::to_string(c.model.width) + (c.model.bigEndian ? " --big-endian" : "") + " --offset " +
                     std::to_string(c.model.offset) + " --fill " + std::to_string(c.model.fill);
  if (c.model.depth) text += " --depth " + std::to_string(*c.model.depth);
  if (c.model.overlapLater) text += " --overlap later";
  if (c.merge && c.options.steps.interleave == 0) text += " --merge (" + std::to_string(c.inputs.size()) + " inputs)";
  text += c.steps;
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
  std::vector<std::string> lanes;  // with lanes, each lane's file afterwards
  std::optional<CrcReport> crc;
};

// The files written: the output, or with lanes the file of each lane.
std::vector<CString> OutputsOf(const Case& c, const CString& output) {
  const unsigned lanes = c.options.steps.transforms.lanes;
  if (lanes <= 1) return {output};
  std::vector<CString> outputs;
  for (unsigned lane = 0; lane < lanes; ++lane) outputs.push_back(WithLaneNumber(output, lane));
  return outputs;
}

// Where a case's files are: in a memory folder (OsFile::UseMemoryFolder),
// or in a real folder on a tmpfs.
class Files {
 public:
  explicit Files(const TempDir* real) : real_(real) { OsFile::UseMemoryFolder(real ? nullptr : &memory_); }
  ~Files() { OsFile::UseMemoryFolder(nullptr); }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  CString Path(const std::string& name) const { return real_ ? real_->File(name) : Utf16FromUtf8(name); }
  // What problems say before a name: the real folder, else nothing.
  std::string Folder() const { return real_ ? real_->Path().string() + "/" : ""; }
  void Write(const CString& path, std::string_view bytes) {
    if (real_) {
      WriteBytes(path, bytes);
    } else {
      memory_.files[path] = bytes;
    }
  }
  std::string Read(const CString& path) const { return real_ ? ReadBytes(path) : memory_.files.at(path); }

 private:
  const TempDir* real_;
  OsFile::MemoryFolder memory_;
};

Run Convert(const Case& c, const TempDir* realFolder, const ImageBufferSizes& sizes) {
  Files files(realFolder);
  const CString output = files.Path("out");
  std::vector<ImageInput> inputs;
  for (const ImageModelInput& input : c.inputs) {
    const CString path = files.Path(input.name.empty() ? "in.hex" : input.name);
    files.Write(path, input.bytes);
    inputs.push_back({path, input.binaryAt});
  }
  const std::vector<CString> outputs = OutputsOf(c, output);
  for (const CString& path : outputs) files.Write(path, kOldOutput);
  struct Recorder final : ProblemSink {
    std::vector<InputName> names;
    bool named = false;
    std::string folder;
    std::string lines;
    void Report(const Problem& problem) override {
      std::string line = Utf8FromUtf16(CommandLineProblem(names, problem));
      if (!folder.empty()) {
        for (size_t at; (at = line.find(folder)) != std::string::npos;) line.erase(at, folder.size());
      }
      // One input is not named: without its name's ":" (and ": " for a problem of the whole file).
      if (!named) line = line.substr(line.find(':') + (line[line.find(':') + 1] == ' ' ? 2 : 1));
      lines += line + "\n";
    }
  } recorder;
  recorder.names = InputNamesOf(inputs);
  recorder.names.push_back({c.inputs.size() == 1 ? recorder.names.front().name : output, false, true});
  recorder.named = !c.inputs.front().name.empty();
  recorder.folder = files.Folder();
  Run run;
  try {
    const ImageOutcome outcome = ConvertInputsToImage(c.options, inputs, output, recorder, sizes);
    run.converted = outcome.Converted();
    run.crc = outcome.crc;
  } catch (const CFileException& error) {
    Fail(std::string("unexpected file error: ") + error.what(), c);
  }
  run.problems = recorder.lines;
  if (outputs.size() == 1) {
    run.output = files.Read(output);
  } else {
    for (const CString& path : outputs) run.lanes.push_back(files.Read(path));
  }
  return run;
}

// Fails unless run is what the model made.
void Check(const Case& c, const ImageModelResult& model, const Run& run, const std::string& where) {
  if (model.problem.empty()) {
    if (!run.converted || run.problems != model.warnings) {
      Fail("the model warns " + model.warnings + ", the converter reports " + run.problems + where, c);
    }
    const bool crcAgrees = run.crc.has_value() == model.crc.has_value() &&
                           (!run.crc || (run.crc->value == *model.crc && run.crc->over.start == model.crcOver.start &&
                                         run.crc->over.end == model.crcOver.end && run.crc->at == model.crcAt));
    if (!crcAgrees) Fail("the CRC placed differs from the model's" + where, c);
    if (run.lanes != model.lanes) Fail("lanes differ" + where, c);
    if (run.output != model.output) {
      Fail("images differ" + where + "\n  model:     \"" + Escaped(model.output) + "\"\n  converter: \"" +
               Escaped(run.output) + "\"",
           c);
    }
  } else {
    if (run.converted || run.problems != model.warnings + model.problem + "\n") {
      Fail("the model reports " + model.problem + ", the converter " + run.problems + where, c);
    }
    if (run.output != kOldOutput && run.lanes.empty()) Fail("the older output was changed after a problem" + where, c);
    for (const std::string& lane : run.lanes) {
      if (lane != kOldOutput) Fail("an older lane was changed after a problem" + where, c);
    }
  }
}

std::string Where(const ImageBufferSizes& sizes, bool realFiles) {
  return " (read buffer " + std::to_string(sizes.read) + ", window " + std::to_string(sizes.window) +
         (realFiles ? ", real files)" : ")");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const Case c = CaseOf(data, size);
  const ImageModelResult model = ImageModelConvert(c.model, c.inputs, kMaxWords);
  if (model.problem.empty() && model.words > kMaxWords) return 0;
  // In memory with the first buffers; one input in kSmallEvery with a small
  // pair as well, picked by its size.
  std::vector<ImageBufferSizes> sizes = {{kBufferSizes[0]}};
  if (size % kSmallEvery == 0) sizes.push_back({kBufferSizes[1 + size / kSmallEvery % 2]});
  if (size % kDrainedEvery == 0) {
    for (ImageBufferSizes& each : sizes) each.window = ByteArena::kMinWindow;
  }
  for (const ImageBufferSizes& each : sizes) Check(c, model, Convert(c, nullptr, each), Where(each, false));
  // One input in kRealFileEvery the same through real files.
  static std::uint64_t inputs = 0;
  if (inputs++ % kRealFileEvery != 0) return 0;
  static const TempDir folder;  // under $TMPDIR: fuzz/run.sh makes that a tmpfs
  for (const ImageBufferSizes& each : sizes) Check(c, model, Convert(c, &folder, each), Where(each, true));
  return 0;
}
