#pragma once
// Storage for the bytes of a memory image: appended one after another into
// big blocks of system memory (PageBlock), never given back one by one, all
// freed with the arena. A byte keeps its position for the arena's life, and
// positions grow in the order the bytes were appended, so a position also
// says which of two bytes came first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/PageBlock.h"

class ByteArena {
 public:
  // The most bytes that can follow one another in the arena.
  static constexpr size_t kBlockSize = size_t{4} << 20;

  // The position the next byte appended takes.
  std::uint64_t Next() const { return (std::uint64_t{blocks_.size() - 1} << kBlockBits) + used_; }

  // Room for at least size bytes (1 to kBlockSize) straight after each
  // other, a new block when the last has not that much left: the place of
  // the bytes at Next(), to be filled and then taken with Take. Throws
  // std::bad_alloc.
  std::uint8_t* Room(size_t size) {
    if (window_ - used_ < size) AddBlock();
    return blocks_.back().Data() + used_;
  }

  // The place of the bytes at Next() in the last block, when RoomLeft()
  // has room for them.
  std::uint8_t* Here() { return blocks_.back().Data() + used_; }

  // The bytes left in the last block (0 before the first Room).
  size_t RoomLeft() const { return window_ - used_; }

  // Before the first Room: uses no more than window bytes of each block
  // (kMinWindow to kBlockSize), the most held between two Recycles by an
  // image written while it is read (a small one in tests).
  void SetWindow(size_t window) { window_ = used_ = window; }
  size_t Window() const { return window_; }
  static constexpr size_t kMinWindow = 256;  // room for any record's bytes

  // Forgets every byte appended: the next ones go into the last block's
  // memory, already in use, from its start (positions begin again at 0).
  void Recycle() {
    if (blocks_.size() > 1) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
    used_ = 0;
  }

  // Takes size bytes of the room given by Room.
  void Take(size_t size) { used_ += size; }

  // The byte at position.
  const std::uint8_t* At(std::uint64_t position) const {
    return blocks_[static_cast<size_t>(position >> kBlockBits)].Data() + (position & (kBlockSize - 1));
  }

 private:
  static constexpr unsigned kBlockBits = 22;
  static_assert(kBlockSize == size_t{1} << kBlockBits);

  // The first block in ordinary pages, so that a small image never waits
  // for a large page; later ones may take them.
  void AddBlock() {
    blocks_.emplace_back(kBlockSize, !blocks_.empty());
    used_ = 0;
  }

  std::vector<PageBlock> blocks_;
  size_t window_ = kBlockSize;  // the bytes of a block used
  size_t used_ = kBlockSize;    // in the last block; full before the first, so that Room adds it
};
