#include "convert/image/ConvertImage.h"

#include <algorithm>
#include <memory>

#include "convert/Endpoint.h"
#include "convert/OutputPath.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/DrainedOutput.h"
#include "convert/image/ImageBuilder.h"
#include "convert/records/RecordCheck.h"
#include "convert/records/SrecReader.h"
#include "framework/FileException.h"
#include "framework/PageBlock.h"

namespace {

// Passes on the problems of one input, with its index, except the last
// one, which it holds: the problem that stopped the input, when one did,
// may yet give way to a conflict found in the bytes read before it.
class InputSink final : public ProblemSink {
 public:
  InputSink(ProblemSink& sink, std::uint16_t input) : sink_(sink), input_(input) {}
  ~InputSink() override { PassHeld(); }
  InputSink(const InputSink&) = delete;
  InputSink& operator=(const InputSink&) = delete;

  void Report(const Problem& problem) override {
    PassHeld();
    held_ = problem;
    held_->input = input_;
  }
  // Forgets the problem held.
  void DropHeld() { held_.reset(); }
  void PassHeld() {
    if (held_) sink_.Report(*held_);
    held_.reset();
  }

 private:
  ProblemSink& sink_;
  std::uint16_t input_;
  std::optional<Problem> held_;
};

// Passes problems on, counting them.
class CountingSink final : public ProblemSink {
 public:
  explicit CountingSink(ProblemSink& sink) : sink_(sink) {}
  void Report(const Problem& problem) override {
    sink_.Report(problem);
    ++count_;
  }
  size_t Count() const { return count_; }

 private:
  ProblemSink& sink_;
  size_t count_ = 0;
};

// Passes problems on after the first skip: those already reported by a
// reading of the same input that was then done again.
class SkippingSink final : public ProblemSink {
 public:
  SkippingSink(ProblemSink& sink, size_t skip) : sink_(sink), skip_(skip) {}
  void Report(const Problem& problem) override {
    if (skip_ > 0) {
      --skip_;
    } else {
      sink_.Report(problem);
    }
  }

 private:
  ProblemSink& sink_;
  size_t skip_;
};

Problem ConflictProblem(const ByteImage::Conflict& conflict) {
  Problem problem;
  problem.kind = ProblemKind::byteAlreadySet;
  problem.input = conflict.at.input;
  problem.line = conflict.at.place;
  problem.column = conflict.at.column;
  problem.address = conflict.address;
  problem.value = conflict.held;
  problem.held = {conflict.heldBy.input, conflict.heldBy.place, conflict.heldBy.column};
  return problem;
}

Problem WholeInputProblem(ProblemKind kind) {
  Problem problem;
  problem.kind = kind;
  return problem;
}

bool NamesAFile(const CString& outputPath) { return !outputPath.empty() && outputPath != kStandardStream; }

// Refuses an input that is the file at one of the outputs; isFileAt asks
// the open input.
template <class IsFileAt>
void RefuseOutputAsInput(const ImageInput& input, std::span<const CString> outputPaths, IsFileAt isFileAt) {
  if (input.path == kStandardStream) return;
  for (const CString& outputPath : outputPaths) {
    if (NamesAFile(outputPath) && isFileAt(outputPath)) {
      throw CFileException(CFileException::Cause::outputIsInput, outputPath);
    }
  }
}

// A file of records: Intel HEX or S-records, by its first line that is not blank.
ConvertOutcome ReadRecords(const ImageInput& input, std::span<const CString> outputPaths, ImageBuilder& builder,
                           ProblemSink& sink, size_t readBufferSize) {
  CStdioFile sourceFile(readBufferSize);
  OpenInput(sourceFile, input.path);
  RefuseOutputAsInput(input, outputPaths, [&sourceFile](const CString& path) { return sourceFile.IsFileAt(path); });
  char first = 0;
  while (first == 0 && sourceFile.ReadLine()) {
    const std::string_view text = sourceFile.LineText();
    if (!text.empty()) first = text.front();
  }
  ConvertOutcome outcome;
  if (first == ':') {
    outcome = RunPipeline(sourceFile, builder, PipelineFlags{.extended = true, .strict = true, .lineStarted = true},
                          sink);
  } else if (first == 'S') {
    outcome = ReadSRecords(sourceFile, true, builder, sink);
  } else {
    Problem problem = WholeInputProblem(first == 0 ? ProblemKind::noRecord : ProblemKind::unknownInput);
    if (first != 0) {
      problem.line = sourceFile.LineNumber();
      problem.column = 1;
    }
    sink.Report(problem);
    outcome = {problem};
  }
  sourceFile.Close();
  return outcome;
}

// A binary file: its bytes as they are, from input.binaryAt on.
ConvertOutcome ReadBinary(const ImageInput& input, std::span<const CString> outputPaths, const ImageBounds& bounds,
                          ByteImage& image, std::uint16_t index, ProblemSink& sink, size_t readBufferSize) {
  OsFile file = OpenBinaryInput(input.path);
  RefuseOutputAsInput(input, outputPaths, [&file](const CString& path) { return file.IsFileAt(path); });
  const auto buffer = std::make_unique<char[]>(readBufferSize);
  std::uint64_t offset = 0;
  for (size_t got; (got = file.Read(buffer.get(), readBufferSize)) > 0; offset += got) {
    const std::uint64_t address = *input.binaryAt + offset;
    BoundsCheck check = CheckBounds(bounds, address, got);
    image.Put(address, reinterpret_cast<const std::uint8_t*>(buffer.get()), check.inside,
              {index, offset, 0, true});
    if (check.problem) {
      check.problem->line = offset + check.inside;
      sink.Report(*check.problem);
      return {check.problem};
    }
  }
  if (offset == 0) {
    const Problem problem = WholeInputProblem(ProblemKind::emptyBinary);
    sink.Report(problem);
    return {problem};
  }
  file.Close();
  return {};
}

// The layout of the whole image: with lanes it holds the depth of every
// lane.
ImageLayout WholeLayout(const ImageOptions& options) {
  ImageLayout layout = options.layout;
  const unsigned lanes = options.steps.transforms.lanes;
  if (lanes > 1 && layout.depth) layout.depth = *layout.depth * lanes;
  return layout;
}

// The addresses the whole image may hold once the steps up to the CRC are
// taken: with lanes, as many times the bytes a lane's records address.
ImageBounds WholeBounds(const ImageOptions& options) {
  const std::uint64_t lanes = options.steps.transforms.lanes;
  const std::uint64_t addressable = AddressableBytes(options.format, options.layout, options.writer);
  return BoundsOf(WholeLayout(options), FactsOf(options.format).dense,
                  addressable > UINT64_MAX / lanes ? UINT64_MAX : addressable * lanes);
}

// The bounds the inputs are read with: the whole image's, so that a byte
// without its place is named by its line; none when a range may crop such
// bytes away or the inputs are lanes still to be joined (the image is then
// held to its bounds once the steps are taken).
ImageBounds ReadBounds(const ImageOptions& options) {
  if (options.steps.interleave != 0 || options.steps.transforms.range) return {};
  return WholeBounds(options);
}

// Reads input number index into image and settles its bytes.
ConvertOutcome ReadInput(const ImageOptions& options, std::span<const ImageInput> inputs, size_t index,
                         std::span<const CString> outputPaths, ByteImage& image, ProblemSink& sink,
                         size_t readBufferSize) {
  const auto at = static_cast<std::uint16_t>(index);
  const ImageBounds bounds = ReadBounds(options);
  InputSink inputSink(sink, at);
  ConvertOutcome outcome;
  try {
    if (inputs[index].binaryAt) {
      outcome = ReadBinary(inputs[index], outputPaths, bounds, image, at, inputSink, readBufferSize);
    } else {
      ImageBuilder builder(image, bounds, at);
      outcome = ReadRecords(inputs[index], outputPaths, builder, inputSink, readBufferSize);
    }
  } catch (const ImageDrainAbandoned&) {
    inputSink.DropHeld();  // the reading again reports it, or a conflict in its place
    throw;
  }
  // Bytes set twice are compared once an input is read: a conflict comes
  // before the problem that stopped the input, or its last warning.
  if (const auto conflict = image.Finish(options.overlap)) {
    inputSink.DropHeld();
    const Problem problem = ConflictProblem(*conflict);
    sink.Report(problem);
    return {problem};
  }
  if (!outcome.Converted()) outcome.stoppedBy->input = at;
  return outcome;
}

// Every input into image, in order; with interleave each into a lane of its
// own, then the lanes joined.
ConvertOutcome ReadImage(const ImageOptions& options, std::span<const ImageInput> inputs,
                         std::span<const CString> outputPaths, ByteImage& image, ProblemSink& sink,
                         size_t readBufferSize) {
  if (options.steps.interleave == 0) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      const ConvertOutcome outcome = ReadInput(options, inputs, i, outputPaths, image, sink, readBufferSize);
      if (!outcome.Converted()) return outcome;
    }
    return {};
  }
  std::vector<ByteImage> lanes(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const ConvertOutcome outcome = ReadInput(options, inputs, i, outputPaths, lanes[i], sink, readBufferSize);
    if (!outcome.Converted()) return outcome;
  }
  image = InterleaveLanes(lanes, options.steps.transforms.laneBytes, options.layout.offset);
  return {};
}

// A step's refusal as a problem of the image as a whole (input: imageInput).
Problem RefusalProblem(const TransformOutcome& outcome, const ImageOptions& options, std::uint16_t imageInput) {
  Problem problem;
  problem.input = imageInput;
  problem.address = outcome.refusalAddress;
  const CrcPlacement* const crc = options.steps.transforms.crc ? &*options.steps.transforms.crc : nullptr;
  switch (*outcome.refusal) {
    case TransformRefusal::crcOverNothing:
    case TransformRefusal::crcOnInputBytes:
      problem.kind = *outcome.refusal == TransformRefusal::crcOverNothing ? ProblemKind::crcOverNothing
                                                                          : ProblemKind::crcOnInputBytes;
      problem.value = static_cast<std::uint8_t>(crc->kind - kCrcKinds);
      problem.number = crc->at;
      break;
    case TransformRefusal::beyondLaneEnd: {
      const ImageTransforms& steps = options.steps.transforms;
      problem.kind = ProblemKind::beyondLaneDepth;
      problem.number = *options.layout.depth;
      problem.value = static_cast<std::uint8_t>((problem.address - steps.offset) / steps.laneBytes % steps.lanes);
      break;
    }
    case TransformRefusal::outsideBounds: {
      const ImageBounds bounds = WholeBounds(options);
      problem.kind = problem.address < bounds.first ? ProblemKind::belowOffset : bounds.pastEnd;
      problem.number = problem.address < bounds.first ? bounds.first : bounds.pastEndNumber;
      break;
    }
  }
  return problem;
}

}  // namespace

std::vector<InputName> InputNamesOf(std::span<const ImageInput> inputs) {
  std::vector<InputName> names;
  names.reserve(inputs.size());
  for (const ImageInput& input : inputs) names.push_back({InputNameOf(input.path), input.binaryAt.has_value()});
  return names;
}

namespace {

// The outputs' paths: with lanes, one a lane.
std::vector<CString> OutputPathsOf(const ImageOptions& options, const CString& outputPath) {
  const unsigned lanes = options.steps.transforms.lanes;
  return lanes > 1 && NamesAFile(outputPath) ? WithLaneNumbers(outputPath, lanes)
                                             : std::vector<CString>(lanes, outputPath);
}

// The steps as the transforms take them: with the whole image's bounds and
// each lane's end.
ImageTransforms TransformsOf(const ImageOptions& options) {
  ImageTransforms transforms = options.steps.transforms;
  const ImageBounds bounds = WholeBounds(options);
  transforms.bounds = {bounds.first, bounds.end};
  if (transforms.lanes > 1 && options.layout.depth) {
    transforms.laneEnd = *options.layout.depth * options.layout.wordBytes;
  }
  return transforms;
}

// The layout each output is written with: with lanes, from lane address 0
// (the lanes took the offset off).
ImageLayout OutputLayoutOf(const ImageOptions& options) {
  ImageLayout layout = options.layout;
  if (options.steps.transforms.lanes > 1) layout.offset = 0;
  return layout;
}

// Steps 2 and 3 of ConvertInputsToImage, on the image read.
ImageOutcome WriteHeldImage(const ImageOptions& options, ByteImage image, std::uint16_t imageInput,
                            std::span<const CString> outputPaths, ProblemSink& sink, size_t writeBufferSize) {
  const ImageTransforms& steps = options.steps.transforms;
  ImageOutcome outcome;

  // 2. The steps, in their order (Transforms.h).
  const ImageTransforms transforms = TransformsOf(options);
  TransformOutcome stepped = TransformBeforeLanes(std::move(image), transforms, options.layout.fill);
  if (stepped.refusal) {
    const Problem problem = RefusalProblem(stepped, options, imageInput);
    sink.Report(problem);
    outcome.stoppedBy = problem;
    return outcome;
  }
  outcome.crc = stepped.crc;

  // 3. Writing: every output written, then each put in its file's place.
  // The lanes are made one at a time, each in the memory of the one before.
  const ImageLayout layout = OutputLayoutOf(options);
  const ByteImage& whole = stepped.images.front();
  const PageBlockReuse reuse;  // the lanes' blocks, for the next lane
  std::vector<std::unique_ptr<CStdioFile>> outputs;
  for (unsigned lane = 0; lane < steps.lanes; ++lane) {
    outputs.push_back(std::make_unique<CStdioFile>(writeBufferSize));
    OpenOutput(*outputs.back(), outputPaths[lane]);
    if (steps.lanes > 1) {
      WriteImage(options.format, options.writer, LaneOf(whole, transforms, lane), layout, *outputs.back());
    } else {
      WriteImage(options.format, options.writer, whole, layout, *outputs.back());
    }
  }
  for (const auto& desFile : outputs) desFile->Close();
  return outcome;
}

// ConvertInputsToImage reading the image whole before anything is written.
ImageOutcome ConvertHeld(const ImageOptions& options, std::span<const ImageInput> inputs, const CString& outputPath,
                         ProblemSink& sink, const ImageBufferSizes& bufferSizes) {
  const std::vector<CString> outputPaths = OutputPathsOf(options, outputPath);
  ByteImage image;
  const ConvertOutcome read = ReadImage(options, inputs, outputPaths, image, sink, bufferSizes.read);
  if (!read.Converted()) return {read, std::nullopt};
  return WriteHeldImage(options, std::move(image), static_cast<std::uint16_t>(inputs.size()), outputPaths, sink,
                        bufferSizes.write);
}

// Whether the image may be written while it is read (DrainedOutput): one
// input, which can be read again should the writing have to start over; no
// step between reading and writing but the lanes; output files, in a format
// written in parts.
bool WritesWhileReading(const ImageOptions& options, std::span<const ImageInput> inputs, const CString& outputPath) {
  const ImageTransforms& steps = options.steps.transforms;
  return inputs.size() == 1 && inputs.front().path != kStandardStream && options.steps.interleave == 0 &&
         !steps.range && !steps.fillRange && !steps.crc && NamesAFile(outputPath) &&
         FactsOf(options.format).parts != nullptr;
}

// The least buffer a lane's output is given while the image is written as
// it is read.
constexpr size_t kSmallestLaneBuffer = 64 * 1024;

// ConvertInputsToImage writing the image's parts while it is read. An image
// that never filled its window is written after the reading, as a held one.
// Throws ImageDrainAbandoned when the reading is to be done again, held.
ImageOutcome ConvertDrained(const ImageOptions& options, std::span<const ImageInput> inputs,
                            const CString& outputPath, ProblemSink& sink, const ImageBufferSizes& bufferSizes) {
  const std::vector<CString> outputPaths = OutputPathsOf(options, outputPath);
  // With lanes, the window and the output buffer shared among them: the
  // lanes' parts take as much memory again, and each lane's file a buffer.
  const size_t lanes = outputPaths.size();
  DrainedOutput output(options.format, options.writer, OutputLayoutOf(options), TransformsOf(options), outputPaths,
                       std::max(bufferSizes.write / lanes, std::min(bufferSizes.write, kSmallestLaneBuffer)));
  ByteImage image;
  image.DrainInto(&output, std::max(bufferSizes.window / lanes, ByteArena::kMinWindow));
  const ConvertOutcome read = ReadImage(options, inputs, outputPaths, image, sink, bufferSizes.read);
  if (!read.Converted()) return {read, std::nullopt};
  image.DrainInto(nullptr);
  if (!output.Started()) {
    return WriteHeldImage(options, std::move(image), static_cast<std::uint16_t>(inputs.size()), outputPaths, sink,
                          bufferSizes.write);
  }
  output.Finish(image);
  return {read, std::nullopt};
}

}  // namespace

ImageOutcome ConvertInputsToImage(const ImageOptions& options, std::span<const ImageInput> inputs,
                                  const CString& outputPath, ProblemSink& sink, const ImageBufferSizes& bufferSizes) {
  if (!WritesWhileReading(options, inputs, outputPath)) {
    return ConvertHeld(options, inputs, outputPath, sink, bufferSizes);
  }
  CountingSink counted(sink);
  try {
    return ConvertDrained(options, inputs, outputPath, counted, bufferSizes);
  } catch (const ImageDrainAbandoned&) {
  }
  // The problems are those of the first reading again, and were reported.
  SkippingSink reported(sink, counted.Count());
  return ConvertHeld(options, inputs, outputPath, reported, bufferSizes);
}

ConvertOutcome ConvertFileToImage(const ImageOptions& options, const CString& path, const CString& outputPath,
                                  ProblemSink& sink, const ImageBufferSizes& bufferSizes) {
  const ImageInput input{path, std::nullopt};
  return ConvertInputsToImage(options, std::span<const ImageInput>(&input, 1), outputPath, sink, bufferSizes);
}

CString ImageOutputPathFor(ImageFormat format, const CString& inputPath) {
  return WithExtension(inputPath, FactsOf(format).extension);
}
