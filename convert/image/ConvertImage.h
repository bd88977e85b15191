#pragma once
// Converting inputs into a memory image, in three steps: every input read
// into one byte image (ImageBuilder: Intel HEX with extended addressing,
// S-records, binary files; every record checked as --strict checks Intel
// HEX), the image finished (bytes set twice settled), and then the output
// opened and the image written as words in one of the image formats
// (WriteImage). A large image of one input that needs no step between but
// the lanes may instead be written while it is read, the same bytes
// (DrainedOutput).
// Nothing is written for inputs with a problem.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/ProblemText.h"
#include "convert/Problem.h"
#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteArena.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "convert/image/Transforms.h"
#include "convert/records/Pipeline.h"
#include "convert/words/Convert.h"
#include "framework/String.h"

// One input of an image: a file of records, Intel HEX or S-records (told
// apart by the first character of its first line that is not blank), or
// with binaryAt a binary file whose bytes go at the byte addresses from
// binaryAt on. "-" is standard input.
struct ImageInput {
  CString path;
  std::optional<std::uint64_t> binaryAt;
};

struct ImageOptions {
  ImageFormat format = ImageFormat::vmem;
  ImageLayout layout;
  ImageWriterOptions writer;
  OverlapRule overlap = OverlapRule::refuse;  // what a byte set twice with another value does
  ImageSteps steps;                           // between reading and writing
};

// The buffers of a conversion into an image: its files', and the window of
// an image written while it is read: the most bytes it holds before it
// writes them (ByteArena::kMinWindow up to the default; less in tests).
struct ImageBufferSizes : BufferSizes {
  size_t window = ByteArena::kBlockSize;
};

// How a conversion into an image ended, and the CRC it placed, if any.
struct ImageOutcome : ConvertOutcome {
  std::optional<CrcReport> crc;
};

// The names of inputs in problems: each path ("-": standard input), a
// binary input's places by offset. Problems carry the index of their input.
std::vector<InputName> InputNamesOf(std::span<const ImageInput> inputs);

// Converts inputs into one image, or with lanes one image a lane, at
// outputPath ("-": standard output; lane k at WithLaneNumber(outputPath, k)):
//  1. reads every input in order (problem.input is its index in inputs),
//     into one image, or with steps.interleave each into its lane; the bytes
//     several puts set are settled by options.overlap;
//  2. takes the steps between reading and writing (TransformImage): a
//     refusal is a problem of the image as a whole, whose input is
//     inputs.size() (the caller names the image);
//  3. only when all is good opens a replacement for each output, writes the
//     images and closes them, so that each takes its place in one step.
// After a problem files at the outputs stay as they were, and nothing is
// opened, but for the replacements, since removed, of an image written
// while it was read: of one input file (not standard input) into output
// files in a format with a part writer (ImageFormatFacts::parts), with no
// step but the lanes, once window bytes (shared among the lanes) are held
// in ascending order. The output, the problems
// and their order are those of the three steps: an image that turns out
// otherwise is read again, held, and its problems are not reported twice.
// After a file error the replacements are removed. An input that is the
// file at an output is refused (CFileException outputIsInput). Throws
// CFileException.
ImageOutcome ConvertInputsToImage(const ImageOptions& options, std::span<const ImageInput> inputs,
                                  const CString& outputPath, ProblemSink& sink,
                                  const ImageBufferSizes& bufferSizes = {});

// ConvertInputsToImage of the one file of records at path.
ConvertOutcome ConvertFileToImage(const ImageOptions& options, const CString& path, const CString& outputPath,
                                  ProblemSink& sink, const ImageBufferSizes& bufferSizes = {});

// The output path of format beside inputPath: its extension replaced by the
// format's (fw.hex gives fw.vmem), or appended when it has none.
CString ImageOutputPathFor(ImageFormat format, const CString& inputPath);
