#pragma once
// How the bytes of a memory image become words: a word is width bits, its
// bytes in little-endian order (the byte at the lower address is the less
// significant, as method 1 swaps them) or big-endian order; word 0 starts at
// the byte address offset. A byte of a word that no record sets holds the
// fill byte.

#include <cstddef>
#include <cstdint>
#include <optional>

// The word widths there are, in bits.
inline constexpr unsigned kImageWidths[] = {8, 16, 32, 64};

// The most bytes a dense image holds when no depth is given.
inline constexpr std::uint64_t kMaxImplicitImageBytes = std::uint64_t{256} << 20;

struct ImageLayout {
  unsigned wordBytes = 2;              // 1, 2, 4 or 8
  bool bigEndian = false;              // the byte at the lowest address is the most significant
  std::uint64_t offset = 0;            // the byte address of word 0
  std::optional<std::uint64_t> depth;  // the number of words, when given
  std::uint8_t fill = 0x00;            // every byte no record sets

  // The word that holds the byte at byteAddress (not below offset).
  std::uint64_t WordOf(std::uint64_t byteAddress) const { return (byteAddress - offset) / wordBytes; }
};
