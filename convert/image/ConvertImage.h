#pragma once
// Converting inputs into a memory image, in three steps that never overlap:
// every input read into one byte image (ImageBuilder: Intel HEX with
// extended addressing, S-records, binary files; every record checked as
// --strict checks Intel HEX), the image finished (bytes set twice settled),
// and only then the output opened and the image written as words in one of
// the image formats (WriteImage). Nothing is written for inputs with a
// problem.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/ProblemText.h"
#include "convert/Problem.h"
#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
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
};

// The names of inputs in problems: each path ("-": standard input), a
// binary input's places by offset. Problems carry the index of their input.
std::vector<InputName> InputNamesOf(std::span<const ImageInput> inputs);

// Reads inputs in order (problem.input is the index in inputs) into image
// and finishes it (ByteImage::Finish by options.overlap). Problems go to
// sink as they are found; the first that is not a warning ends the reading
// and is returned (a conflict between bytes read before it comes first).
// An input is refused (CFileException outputIsInput) when it is the file at
// outputPath, unless that is empty or "-". Throws CFileException.
ConvertOutcome ReadImage(const ImageOptions& options, std::span<const ImageInput> inputs, const CString& outputPath,
                         ByteImage& image, ProblemSink& sink, size_t readBufferSize = CStdioFile::kDefaultBufferSize);

// Converts inputs into one image at outputPath ("-": standard output):
// reads them all (ReadImage), and only when they are good opens a
// replacement for outputPath, writes the image and closes it, so that it
// takes outputPath's place in one step. After a problem nothing is opened
// and a file at outputPath stays as it was; after a file error a
// replacement is removed. Throws CFileException.
ConvertOutcome ConvertInputsToImage(const ImageOptions& options, std::span<const ImageInput> inputs,
                                    const CString& outputPath, ProblemSink& sink,
                                    const BufferSizes& bufferSizes = {});

// ConvertInputsToImage of the one file of records at path.
ConvertOutcome ConvertFileToImage(const ImageOptions& options, const CString& path, const CString& outputPath,
                                  ProblemSink& sink, const BufferSizes& bufferSizes = {});

// The output path of format beside inputPath: its extension replaced by the
// format's (fw.hex gives fw.vmem), or appended when it has none.
CString ImageOutputPathFor(ImageFormat format, const CString& inputPath);
