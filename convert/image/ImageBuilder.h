#pragma once
// The pipeline's writer for memory images: puts the data bytes of each
// record into a ByteImage, at the byte addresses extended addressing gives
// them (any alignment), and stops the file at the first byte that has no
// place in the image: one below the offset, one beyond the depth (or beyond
// the most a dense image holds without a depth), or one that another record
// set to another value.

#include <cstdint>
#include <optional>

#include "convert/records/AddressTracker.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "convert/Problem.h"
#include "convert/records/Record.h"

// The byte addresses an image takes: from first up to, not including, end;
// a byte from end on is the problem pastEnd, whose number is pastEndNumber.
struct ImageBounds {
  std::uint64_t first = 0;
  std::uint64_t end = UINT64_MAX;
  ProblemKind pastEnd = ProblemKind::beyondDepth;
  std::uint64_t pastEndNumber = 0;
};

// The bounds of layout's image: its depth when given, else for a dense
// format kMaxImplicitImageBytes, else none above; and in any case no more
// than the format's addresses reach, addressable bytes from the offset on.
ImageBounds BoundsOf(const ImageLayout& layout, bool dense, std::uint64_t addressable = UINT64_MAX);

class ImageBuilder {
 public:
  static constexpr bool kStopsAtEndOfFile = true;
  static constexpr bool kTakesAnyAlignment = true;

  ImageBuilder(ByteImage& image, const ImageBounds& bounds) : image_(image), bounds_(bounds) {}

  // Puts the bytes of a whole data record (the pipeline has taken the
  // address records and stops at the end-of-file record). Returns the problem
  // of its first byte that has no place in the image (belowOffset, the
  // bounds' pastEnd, byteAlreadySet), which stops the file. Allocates.
  std::optional<Problem> Write(const Record& record, const Placement& placement, ProblemSink& warnings);

 private:
  std::optional<Problem> PutPiece(const Record& record, const std::uint8_t* bytes, size_t from, size_t count,
                                  std::uint64_t address);

  ByteImage& image_;
  ImageBounds bounds_;
};
