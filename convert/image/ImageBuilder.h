#pragma once
// The pipeline's writer for memory images: puts the data bytes of each
// record into a ByteImage, at the byte addresses extended addressing gives
// them (any alignment), and stops the file at the first byte that has no
// place in the image: one below the offset, or one beyond the depth (or
// beyond the most a dense image holds without a depth). Bytes set twice are
// settled when the image is finished. The bounds are checked the same way
// for every kind of input (CheckBounds).

#include <cstdint>
#include <optional>

#include "convert/records/AddressTracker.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "convert/Problem.h"
#include "convert/records/Record.h"
#include "framework/StdioFile.h"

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

// How many of count bytes from address on fit bounds, and the problem of
// the first that does not (belowOffset, or the bounds' pastEnd) without its
// place: the caller gives it that (line and column, or offset).
struct BoundsCheck {
  size_t inside = 0;
  std::optional<Problem> problem;  // with address and number; the byte is inside's
};
BoundsCheck CheckBounds(const ImageBounds& bounds, std::uint64_t address, size_t count);

class ImageBuilder {
 public:
  static constexpr bool kStopsAtEndOfFile = true;
  static constexpr bool kTakesAnyAlignment = true;
  static constexpr bool kImageInputRules = true;

  // input: the index of the input read, for the places of its bytes.
  ImageBuilder(ByteImage& image, const ImageBounds& bounds, std::uint16_t input)
      : image_(image), bounds_(bounds), input_(input) {}

  // Puts the bytes of a whole data record (the pipeline has taken the
  // address records and stops at the end-of-file record). Returns the problem
  // of its first byte that has no place in the image (belowOffset, the
  // bounds' pastEnd), which stops the file. Allocates.
  std::optional<Problem> Write(const Record& record, const Placement& placement, ProblemSink&) {
    // Checked strictly, so decoded. The common case: the whole record at
    // one address, inside the bounds.
    const size_t count = record.ByteCount();
    const auto address = static_cast<std::uint64_t>(placement.firstAddress);
    if (placement.firstBytes >= count && Inside(address, count)) {
      image_.Put(address, record.DecodedData(), count,
                 {input_, record.line, static_cast<std::uint16_t>(record.Column(kDataAt)), false});
      return std::nullopt;
    }
    return WriteInPieces(record, placement);
  }

  // The one-step path of the commonest lines: takes those ahead in the read
  // buffer that are sound data records of 16 bytes (one colon, hex digits,
  // count 10, type 00, the right checksum, LF or CR LF), each placed whole by
  // addresses and inside the bounds, straight from the buffer into the
  // image, as Write would put them; stops at the first other line, leaving
  // it to the pipeline. Returns how many it took.
  // Called once for each run of such lines, so kept out of the pipeline's
  // loop: its own registers for its own loop.
  [[gnu::noinline]] std::uint64_t TakeSoundRecords(CStdioFile& sourceFile, const AddressTracker& addresses);

  // TakeSoundRecords for S-records: the S1, S2 and S3 records of 16 data
  // bytes (hex digits, the right count and checksum, LF or CR LF) inside the
  // bounds, as Data would put them; stops at the first other line. Returns
  // how many it took: the reader counts them as data records.
  [[gnu::noinline]] std::uint64_t TakeSoundSRecords(CStdioFile& sourceFile);

  // The data of a record of another kind (an S-record), the same way.
  std::optional<Problem> Data(std::uint64_t address, const std::uint8_t* bytes, size_t size, std::uint64_t line,
                              std::uint16_t column) {
    if (Inside(address, size)) {
      image_.Put(address, bytes, size, {input_, line, column, false});
      return std::nullopt;
    }
    return DataAtBounds(address, bytes, size, line, column);
  }

 private:
  // Whether all count bytes from address on have their place: the common
  // case, taken without building a problem (CheckBounds).
  bool Inside(std::uint64_t address, size_t count) const {
    return address >= bounds_.first && address < bounds_.end && count <= bounds_.end - address;
  }

  // TakeSoundSRecords' run of records with addresses of kAddressBytes
  // bytes: those from at in ahead, the first on line firstLine. Moves at
  // past them; returns how many.
  template <size_t kAddressBytes>
  std::uint64_t TakeSoundSRecordsOf(std::string_view ahead, std::uint64_t firstLine, size_t& at);

  // Write's record split at a segment's end, or with bytes outside the bounds.
  std::optional<Problem> WriteInPieces(const Record& record, const Placement& placement);
  std::optional<Problem> PutPiece(const Record& record, const std::uint8_t* bytes, size_t from, size_t count,
                                  std::uint64_t address);
  // Data's bytes when some of them have no place in the image.
  std::optional<Problem> DataAtBounds(std::uint64_t address, const std::uint8_t* bytes, size_t size,
                                      std::uint64_t line, std::uint16_t column);

  ByteImage& image_;
  ImageBounds bounds_;
  std::uint16_t input_;
};
