#pragma once
// Where the bytes of each record land. Plainly, at the record's own address.
// With extended addressing, at a base that the address records set: an
// extended segment address (02) sets it to its value x 16 and the offset then
// wraps inside its 64 KiB segment; an extended linear address (04) sets it to
// its value x 65536 and nothing wraps.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/Problem.h"
#include "convert/records/Record.h"
#include "convert/records/RecordRules.h"

// The byte addresses of a record's data: one piece, or two when the record
// runs past the end of its segment.
struct Placement {
  std::int64_t firstAddress = 0;   // the byte address of the first data byte
  size_t firstBytes = 0;           // data bytes in the first piece
  std::int64_t secondAddress = 0;  // where the rest goes, when there is a rest
  bool extended = false;           // placed by extended addressing

  bool Splits(const Record& record) const { return record.count > 0 && firstBytes < record.ByteCount(); }
};

// The word address of a byte address: halved, truncating towards zero, as
// the low 32 bits of its two's complement.
inline std::uint32_t WordAddressOf(std::int64_t byteAddress) { return static_cast<std::uint32_t>(byteAddress / 2); }

// A record placed at its own address field, as the plain methods place it.
[[gnu::always_inline]] inline Placement PlainPlacement(const Record& record) {
  return {record.address, record.count > 0 ? record.ByteCount() : 0, 0, false};
}

// The word address of a placement's first byte (WordAddressOf). An even
// one placed by extended addressing, where a word writer's data starts
// (CheckWordAlignment), is halved by a shift: that test shows the compiler
// it is even, so the division's rounding goes.
[[gnu::always_inline]] inline std::uint32_t FirstWordAddress(const Placement& placement) {
  if (placement.extended && placement.firstAddress % 2 == 0) {
    return static_cast<std::uint32_t>(placement.firstAddress >> 1);
  }
  return WordAddressOf(placement.firstAddress);
}

class AddressTracker {
 public:
  // For an address record (02 to 05): takes its base (02, 04) and returns
  // true; nothing is written for it. False for any other record. The value
  // of 02 and 04 is the four characters after the type, parsed like the
  // address field (in a valid record, its two data bytes).
  [[gnu::always_inline]] bool TakeAddressRecord(const Record& record) {
    if (!IsAddressRecord(record.type)) return false;
    TakeBase(record);
    return true;
  }

  // Where the data of a record of count bytes at address lands when Place
  // leaves it in one piece: true, and first its first byte's address; false
  // when it runs past the end of its segment.
  [[gnu::always_inline]] bool PlaceWhole(std::uint32_t address, std::uint32_t count, std::int64_t& first) const {
    first = base_ + address;
    return !segmented_ || address + count <= kSegmentSize;
  }

  // The placement of a record at the current base. A whole record that runs
  // past the end of its segment (02 mode) is split at the wrap.
  [[gnu::always_inline]] Placement Place(const Record& record) const {
    Placement placement = PlainPlacement(record);
    placement.firstAddress = base_ + record.address;
    placement.extended = true;
    if (segmented_ && record.address >= 0 && std::int64_t{record.address} + record.count > kSegmentSize) {
      // (A copy, made only here: the caller's record is then seen by no
      // call, and its fields stay in registers.)
      const Record copy = record;
      placement = SplitAtSegmentEnd(copy, placement);
    }
    return placement;
  }

 private:
  static constexpr std::int64_t kSegmentSize = 0x10000;

  void TakeBase(const Record& record);
  // placement with its first piece ending at the segment's end. (The
  // placements here and below go by value, so that the caller's stays in
  // registers.)
  Placement SplitAtSegmentEnd(const Record& record, Placement placement) const;

  std::int64_t base_ = 0;
  bool segmented_ = false;
};

Problem OddAddress(const Record& record, Placement placement);

// For a writer of whole words: oddAddress when the record's data starts at
// an odd byte address.
[[gnu::always_inline]] inline std::optional<Problem> CheckWordAlignment(const Record& record, const Placement& placement) {
  if (record.count < 1 || placement.firstAddress % 2 == 0) return std::nullopt;
  const Record copy = record;  // (made only here, as in AddressTracker::Place)
  return OddAddress(copy, placement);
}
