#pragma once
// The pipeline's writer for memory images: puts the data bytes of each
// record into a ByteImage, at the byte addresses extended addressing gives
// them (any alignment), and stops the file at the first byte that has no
// place in the image: one below the offset, or one beyond the depth (or
// beyond the most a dense image holds without a depth). Bytes set twice are
// settled when the image is finished. The bounds are checked the same way
// for every kind of input (CheckBounds).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "convert/records/AddressTracker.h"
#include "convert/records/HexRuns.h"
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

  // A run of records of 16 bytes from the one-step reading
  // (records/SoundRuns.h), their data digits at one column, each on the
  // line after the one before, put as Write and Data put them: those that
  // continue the image's last piece are copied straight after it, and taken
  // into the image at Finish.
  class Run {
   public:
    Run(ImageBuilder& builder, std::uint16_t column)
        : image_(builder.image_), input_(builder.input_), column_(column) {
      // The first addresses whose 16 bytes are all inside the bounds.
      if (builder.bounds_.end - builder.bounds_.first >= kBytes) {
        lowest_ = builder.bounds_.first;
        highest_ = builder.bounds_.end - kBytes;
      }
    }

    bool Takes(std::uint64_t address) const { return address >= lowest_ && address <= highest_; }

    [[gnu::always_inline]] void Put(std::uint64_t address, const std::uint8_t* data, std::uint64_t line) {
      if (room_ == 0 || address != address_) {
        Finish();
        const ByteSource source{input_, line, column_, false};
        room_ = image_.ContinuingRecords(address, kBytes, source, at_);
        if (room_ == 0) {
          image_.Put(address, data, kBytes, source);  // a piece of its own
          return;
        }
        address_ = address;
      }
      std::memcpy(at_, data, kBytes);
      at_ += kBytes;
      address_ += kBytes;
      --room_;
      ++records_;
    }

    void Finish() {
      image_.TakeContinuing(kBytes, records_);
      records_ = 0;
    }

   private:
    static constexpr size_t kBytes = kFixedRecordData;
    ByteImage& image_;
    std::uint16_t input_;
    std::uint16_t column_;
    std::uint64_t lowest_ = 1;    // none when the bounds hold fewer than 16 bytes
    std::uint64_t highest_ = 0;
    std::uint8_t* at_ = nullptr;  // where the next record's bytes go when it continues the piece
    std::uint64_t address_ = 0;   // the address such a record has
    size_t room_ = 0;             // how many more fit there
    size_t records_ = 0;          // copied there, not yet taken
  };
  Run RunAt(std::uint16_t column) { return Run(*this, column); }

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
