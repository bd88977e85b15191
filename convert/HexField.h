#pragma once
// The numbers and texts made from a record's fields. Pure functions on a few
// bytes: no allocation, no failure.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parses field (at most 4 characters) the way strtol parses with base 16:
// leading white space, an optional sign, an optional 0x or 0X, then hex
// digits of either case up to the first other character; no digits give 0.
// A byte outside ASCII is never a digit.
std::int32_t ParseHexField(std::string_view field);

// Longest text FormatWordAddress writes.
inline constexpr size_t kMaxAddressFinal = 8;

// Writes addressFinal for the parsed address: address / 2 (truncating towards
// zero) in upper-case hex of its 32-bit two's-complement value, at least four
// digits. Returns the number of characters written (4 to 8).
size_t FormatWordAddress(std::int32_t address, char* out);

// Writes word (0 to 4 characters) with its bytes swapped: its last two
// characters, then its first two (abcd -> cdab, abc -> bcab, ab -> abab,
// a -> aa). Returns the number of characters written (0 to 4).
size_t SwapWord(std::string_view word, char* out);
