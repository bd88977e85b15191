#include "convert/image/ConvertImage.h"

#include <memory>

#include "convert/Endpoint.h"
#include "convert/OutputPath.h"
#include "convert/formats/ImageWriter.h"
#include "convert/image/ImageBuilder.h"
#include "convert/records/RecordCheck.h"
#include "convert/records/SrecReader.h"
#include "framework/FileException.h"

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

void RefuseOutputAsInput(bool isOutput, const CString& outputPath) {
  if (isOutput) throw CFileException(CFileException::Cause::outputIsInput, outputPath);
}

bool NamesAFile(const CString& outputPath) { return !outputPath.empty() && outputPath != kStandardStream; }

// A file of records: Intel HEX or S-records, by its first line that is not blank.
ConvertOutcome ReadRecords(const ImageInput& input, const CString& outputPath, ImageBuilder& builder,
                           ProblemSink& sink, size_t readBufferSize) {
  CStdioFile sourceFile(readBufferSize);
  OpenInput(sourceFile, input.path);
  RefuseOutputAsInput(NamesAFile(outputPath) && input.path != kStandardStream && sourceFile.IsFileAt(outputPath),
                      outputPath);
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
ConvertOutcome ReadBinary(const ImageInput& input, const CString& outputPath, const ImageBounds& bounds,
                          ByteImage& image, std::uint16_t index, ProblemSink& sink, size_t readBufferSize) {
  OsFile file = OpenBinaryInput(input.path);
  RefuseOutputAsInput(NamesAFile(outputPath) && input.path != kStandardStream && file.IsFileAt(outputPath),
                      outputPath);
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

}  // namespace

std::vector<InputName> InputNamesOf(std::span<const ImageInput> inputs) {
  std::vector<InputName> names;
  names.reserve(inputs.size());
  for (const ImageInput& input : inputs) names.push_back({InputNameOf(input.path), input.binaryAt.has_value()});
  return names;
}

ConvertOutcome ReadImage(const ImageOptions& options, std::span<const ImageInput> inputs, const CString& outputPath,
                         ByteImage& image, ProblemSink& sink, size_t readBufferSize) {
  const ImageBounds bounds = BoundsOf(options.layout, FactsOf(options.format).dense,
                                      AddressableBytes(options.format, options.layout, options.writer));
  for (size_t i = 0; i < inputs.size(); ++i) {
    const auto index = static_cast<std::uint16_t>(i);
    InputSink inputSink(sink, index);
    ConvertOutcome outcome;
    if (inputs[i].binaryAt) {
      outcome = ReadBinary(inputs[i], outputPath, bounds, image, index, inputSink, readBufferSize);
    } else {
      ImageBuilder builder(image, bounds, index);
      outcome = ReadRecords(inputs[i], outputPath, builder, inputSink, readBufferSize);
    }
    // Bytes set twice are compared once an input is read: a conflict comes
    // before the problem that stopped the input, or its last warning.
    if (const auto conflict = image.Finish(options.overlap)) {
      inputSink.DropHeld();
      const Problem problem = ConflictProblem(*conflict);
      sink.Report(problem);
      return {problem};
    }
    if (!outcome.Converted()) {
      outcome.stoppedBy->input = index;
      return outcome;
    }
  }
  return {};
}

ConvertOutcome ConvertInputsToImage(const ImageOptions& options, std::span<const ImageInput> inputs,
                                    const CString& outputPath, ProblemSink& sink, const BufferSizes& bufferSizes) {
  ByteImage image;
  const ConvertOutcome outcome = ReadImage(options, inputs, outputPath, image, sink, bufferSizes.read);
  if (!outcome.Converted()) return outcome;
  // The steps between reading and writing go here, in their order.
  CStdioFile desFile(bufferSizes.write);
  OpenOutput(desFile, outputPath);
  WriteImage(options.format, options.writer, image, options.layout, desFile);
  desFile.Close();
  return outcome;
}

ConvertOutcome ConvertFileToImage(const ImageOptions& options, const CString& path, const CString& outputPath,
                                  ProblemSink& sink, const BufferSizes& bufferSizes) {
  const ImageInput input{path, std::nullopt};
  return ConvertInputsToImage(options, std::span<const ImageInput>(&input, 1), outputPath, sink, bufferSizes);
}

CString ImageOutputPathFor(ImageFormat format, const CString& inputPath) {
  return WithExtension(inputPath, FactsOf(format).extension);
}
