#pragma once
// The bytes of a memory image as the data records put them: sparse, kept in
// runs of consecutive bytes, each byte with the line of the record that put
// it there. Memory grows with the bytes held (a run's storage is at most
// twice its bytes, plus a little per run and per change of record length),
// never with the addresses they span.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "convert/image/ByteArena.h"

class ByteImage {
 public:
  // A byte that is already held with another value.
  struct Conflict {
    size_t index = 0;        // of the byte among those put
    std::uint8_t held = 0;   // the value the image holds
    std::uint64_t line = 0;  // the line that put it there
  };

  // Puts size bytes at the byte addresses from address on, from the record
  // on line. A byte already held with the same value stays as it is; one held
  // with another value is a Conflict: the first such byte is returned and the
  // image is then left partly changed (the caller gives it up). Records in
  // ascending address order take the quick way; any order works. Allocates.
  std::optional<Conflict> Put(std::uint64_t address, const std::uint8_t* bytes, size_t size, std::uint64_t line) {
    if (size == 0) return std::nullopt;
    // The common case: straight on from the last byte held, with room in its run.
    if (address == end_ && last_ != nullptr && last_->size + size <= last_->capacity) {
      last_->AppendInRoom(bytes, size, line);
      end_ += size;
      return std::nullopt;
    }
    if (address >= end_) {
      Append(address, bytes, size, line);
      return std::nullopt;
    }
    return PutAmongRuns(address, bytes, size, line);
  }

  bool Empty() const { return runs_.empty(); }

  // One past the highest byte address held; 0 when empty.
  std::uint64_t End() const { return end_; }

  // Calls visit(address, bytes, size) for each run of consecutive bytes, in
  // ascending address order; a run may begin where the one before ends.
  template <class Visit>
  void ForEachRun(Visit&& visit) const {
    for (const auto& [start, run] : runs_) visit(start, run.data, size_t{run.size});
  }

 private:
  // Consecutive records of one length on consecutive lines, laid end to end
  // in a run: where each byte came from, in a few bytes for many records.
  struct Stride {
    std::uint32_t offset;       // in the run, of the first record's first byte
    std::uint32_t recordBytes;  // bytes per record
    std::uint64_t firstLine;
    std::uint64_t records;
  };
  // Bytes in the arena: room for capacity, size of them held. Growing
  // takes new room (twice as much) and leaves the old to the arena.
  struct Run {
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::vector<Stride> strides;

    void Reserve(ByteArena& arena, size_t room);
    void Append(ByteArena& arena, const std::uint8_t* bytes, size_t count, std::uint64_t line) {
      if (size + count > capacity) Reserve(arena, std::max<size_t>({size + count, 2 * size_t{capacity}, 16}));
      AppendInRoom(bytes, count, line);
    }
    // Append when the room is there; a record that follows the last one of
    // a stride (its length, the next line) only counts in it.
    void AppendInRoom(const std::uint8_t* bytes, size_t count, std::uint64_t line) {
      const std::uint32_t offset = size;
      std::memcpy(data + size, bytes, count);
      size += static_cast<std::uint32_t>(count);
      if (!strides.empty()) {
        Stride& last = strides.back();
        if (last.recordBytes == count && last.firstLine + last.records == line &&
            last.offset + last.recordBytes * last.records == offset) {
          ++last.records;
          return;
        }
      }
      strides.push_back({offset, static_cast<std::uint32_t>(count), line, 1});
    }
    std::uint64_t LineAt(size_t offset) const;
  };

  // A run holds at most this many bytes, so that growing one never copies
  // more than this.
  static constexpr size_t kRunBytes = 64 * 1024;

  void Append(std::uint64_t address, const std::uint8_t* bytes, size_t size, std::uint64_t line);
  std::optional<Conflict> PutAmongRuns(std::uint64_t address, const std::uint8_t* bytes, size_t size,
                                       std::uint64_t line);

  ByteArena arena_;                    // the runs' bytes
  std::map<std::uint64_t, Run> runs_;  // by the address of their first byte; never overlapping
  Run* last_ = nullptr;                // the run that ends at end_
  std::uint64_t end_ = 0;
};
