#pragma once
// The bytes of a memory image, from any number of inputs: sparse, kept in
// pieces of consecutive bytes, each piece knowing where its bytes came from
// (an input, and the line of each byte's record or each byte's offset in the
// file). Bytes are put in input order, in any address order; Finish then
// settles the bytes that several puts set and leaves pieces in ascending
// address order, none overlapping. Memory grows with the bytes held, never
// with the addresses they span: about 32 bytes a piece plus the bytes
// themselves, where one piece holds a run of records of one length on
// consecutive lines, or a part of a binary input up to 4 MiB.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>

#include "convert/image/ByteArena.h"

// Where a put's first byte comes from.
struct ByteSource {
  // The input given no index: bytes that no input set (AppendRun).
  static constexpr std::uint16_t kNoInput = 0xFFFF;

  std::uint16_t input = kNoInput;  // the index of the input, in the order they are read
  std::uint64_t place = 0;         // the record's line, or with byOffset the byte's offset in the input
  std::uint16_t column = 0;        // in the record's line, of the first byte's digits; 0 with byOffset
  bool byOffset = false;           // a binary input: each byte's place is its own offset
};

// Where one byte came from.
struct BytePlace {
  std::uint16_t input = ByteSource::kNoInput;
  std::uint64_t place = 0;   // the line, or the offset (see ByteSource)
  std::uint16_t column = 0;  // in the line of its own digits; 0 for an offset
};

// What a later put of a byte does to a byte already set.
enum class OverlapRule : std::uint8_t {
  refuse,  // another value is a conflict; the same value is fine
  later,   // the later put wins
};

class ByteImage;

// Takes the bytes of an image that is written while it is read, a finished
// part at a time (ByteImage::DrainInto).
class ByteImageDrain {
 public:
  virtual ~ByteImageDrain() = default;
  // part: a finished image, each of whose bytes is above those of the parts
  // before it. Returns whether the bytes were taken; after false the image
  // holds them and the rest, and asks no more. May throw
  // ImageDrainAbandoned to give up the reading.
  virtual bool Take(const ByteImage& part) = 0;
};

// Thrown through the reading of an image that drains when what was drained
// cannot stand (a byte put below bytes drained) or the drain gives up: the
// reading is to be done again without draining.
struct ImageDrainAbandoned {};

class ByteImage {
 public:
  ByteImage() = default;
  ByteImage(ByteImage&&) noexcept = default;
  ByteImage& operator=(ByteImage&&) noexcept = default;
  ByteImage(const ByteImage&) = delete;
  ByteImage& operator=(const ByteImage&) = delete;

  // A byte set twice with different values.
  struct Conflict {
    std::uint64_t address = 0;
    std::uint8_t held = 0;  // the value the earlier put set
    BytePlace at;           // the later put
    BytePlace heldBy;       // the earlier put
  };

  // Puts size bytes at the byte addresses from address on, from source: a
  // record's data (all of it or, split at a segment's end, a part) or a part
  // of a binary input. Fast when a put continues the one before it. Nothing
  // is compared here: Finish does that. Allocates; throws std::bad_alloc.
  [[gnu::always_inline]] void Put(std::uint64_t address, const std::uint8_t* bytes, size_t size,
                                  const ByteSource& source) {
    if (size == 0) return;
    if (address == lastEnd_ && Continues(size, source)) {
      CopyBytes(arena_.Here(), bytes, size);
      arena_.Take(size);
      last_->sizeAndUnit += static_cast<std::uint32_t>(size);
      next_.place = source.byOffset ? source.place + size : source.place + 1;
      lastEnd_ += size;
      if (lastEnd_ > end_) end_ = lastEnd_;
      return;
    }
    PutPiece(address, bytes, size, source);
  }

  // For a reader that puts many records of one length in a row: how many
  // more records of size bytes, the first from source at address and each
  // on the line after the one before, continue the last piece in the room
  // the arena has left (0 when a put at address would not continue it), and
  // at, where their bytes go one after another. They are copied there, then
  // taken with TakeContinuing; nothing else may be put in between.
  size_t ContinuingRecords(std::uint64_t address, size_t size, const ByteSource& source, std::uint8_t*& at) {
    if (address != lastEnd_ || source.byOffset || !Continues(size, source)) return 0;
    at = arena_.Here();
    return arena_.RoomLeft() / size;
  }

  // Takes records records of size bytes that were copied where
  // ContinuingRecords said.
  void TakeContinuing(size_t size, size_t records) {
    if (records == 0) return;
    const size_t taken = size * records;
    arena_.Take(taken);
    last_->sizeAndUnit += static_cast<std::uint32_t>(taken);
    next_.place += records;
    lastEnd_ += taken;
    if (lastEnd_ > end_) end_ = lastEnd_;
  }

  // For an image built in ascending order (bytes that come from no input,
  // such as a fill): size bytes at address, which is End() or above on an
  // image that is finished. Throws std::bad_alloc.
  void AppendRun(std::uint64_t address, const std::uint8_t* bytes, size_t size) { Put(address, bytes, size, {}); }

  // Settles the bytes that several puts set, by rule: with refuse, the first
  // conflict in input order (that of the earliest later put, at its lowest
  // byte) is returned and the image is left unfinished, for the caller to
  // give up. Otherwise the image is finished: ascending, non-overlapping
  // pieces. Quick when the puts came in ascending order without overlap,
  // and one pass a run when they came in a few ascending runs.
  // More puts may follow, and another Finish; places are kept for it.
  // Allocates.
  std::optional<Conflict> Finish(OverlapRule rule);

  // On a finished image: drops every byte outside the addresses from start
  // up to, not including, end; the rest stay where they are, with their
  // places. Quick: only the pieces at the two edges are looked at.
  void Crop(std::uint64_t start, std::uint64_t end);

  // On an empty image: from now on, while every byte is put above those
  // put before it, hands the bytes held to drain each time window bytes
  // (ByteArena::kMinWindow to kBlockSize) are held, and holds no more of
  // them; once a byte comes out of that order, it holds the rest. A byte put
  // below bytes drained throws ImageDrainAbandoned. So an image that comes
  // in ascending order takes no more memory than window, whatever its size.
  // nullptr: no more draining.
  void DrainInto(ByteImageDrain* drain, size_t window = ByteArena::kBlockSize) {
    drain_ = drain;
    if (drain != nullptr && pieces_.empty()) arena_.SetWindow(window);
  }

  bool Empty() const { return pieces_.empty(); }

  // One past the highest byte address held or drained; 0 when none was put.
  std::uint64_t End() const { return end_; }

  // On a finished image: calls visit(address, bytes, size) for each run of
  // consecutive bytes, in ascending address order; a run may begin where the
  // one before ends.
  template <class Visit>
  void ForEachRun(Visit&& visit) const {
    for (const Piece& piece : pieces_) visit(piece.address, arena_.At(piece.position), piece.Size());
  }

 private:
  // Consecutive bytes in the arena, put at consecutive addresses: by one put
  // or by several in a row from one input, each a record of unit bytes on
  // the line after the last (unit 0: the offsets of a binary input).
  struct Piece {
    std::uint64_t address;
    std::uint64_t position;  // in the arena of the first byte; the order the pieces were put in
    std::uint64_t place;     // of the first byte (ByteSource)
    std::uint32_t sizeAndUnit;  // the bytes (below 2^24), and above them the bytes a record
    std::uint16_t input;
    std::uint16_t column;  // of the first byte in its line; the same for each record of the piece

    static constexpr unsigned kUnitShift = 24;
    size_t Size() const { return sizeAndUnit & ((std::uint32_t{1} << kUnitShift) - 1); }
    // Bytes a record; 0 for a binary input.
    unsigned Unit() const { return sizeAndUnit >> kUnitShift; }
    std::uint64_t End() const { return address + Size(); }
    BytePlace PlaceOf(size_t offset) const;
  };
  static_assert(ByteArena::kBlockSize < size_t{1} << Piece::kUnitShift);
  static_assert(sizeof(Piece) == 32);
  struct Settling;

  // Whether a put of size bytes from source continues the last piece (its
  // address aside): the source the piece's next byte has, and for a record
  // the piece's record length. Never before the first piece, nor after bytes
  // from no input (nextUnit_ 0, source not byOffset).
  bool Continues(size_t size, const ByteSource& source) const {
    return source.place == next_.place && source.input == next_.input && source.column == next_.column &&
           source.byOffset == next_.byOffset && (source.byOffset || size == nextUnit_) && arena_.RoomLeft() >= size;
  }

  // memcpy, without a call for the sizes of most records.
  static void CopyBytes(std::uint8_t* to, const std::uint8_t* from, size_t size) {
    if (size >= 8 && size <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else {
      std::memcpy(to, from, size);
    }
  }

  void PutPiece(std::uint64_t address, const std::uint8_t* bytes, size_t size, const ByteSource& source);
  void DrainBefore(std::uint64_t address);
  void SortPieces();

  ByteArena arena_;
  std::deque<Piece> pieces_;  // in the order put until Finish, then ascending
  Piece* last_ = nullptr;     // the piece put last, while a put may continue it (lastEnd_)
  bool ordered_ = true;       // each piece starts at or above the end of all before it
  // One past the last piece's last byte; kNoContinuing when a put cannot continue it.
  static constexpr std::uint64_t kNoContinuing = UINT64_MAX;
  std::uint64_t lastEnd_ = kNoContinuing;
  ByteSource next_;            // the source a put continuing the last piece has
  std::uint32_t nextUnit_ = 0;  // its size, for a record (the last piece's unit)
  std::uint64_t end_ = 0;
  ByteImageDrain* drain_ = nullptr;
  std::uint64_t drainedEnd_ = 0;  // one past the highest byte drained
};
