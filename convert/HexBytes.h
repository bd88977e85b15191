#pragma once
// Record text as bytes: pairs of hex digits, their sum and the checksum that
// cancels it, and the upper-case hex that the extended forms write. Pure
// functions on a few bytes: no allocation, no failure.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/HexField.h"

// The value of c as a hex digit of either case, or -1.
inline int HexDigitValue(char c) { return kHexDigitValue[static_cast<unsigned char>(c)]; }

// The position of the first character of text that is not a hex digit, or
// text.size() when they all are.
size_t FirstNonHexDigit(std::string_view text);

// The byte written by two hex digits at two (both must be hex digits).
std::uint8_t HexByte(const char* two);

// The sum, modulo 256, of the bytes written by text, an even number of hex
// digits.
std::uint8_t ByteSum(std::string_view text);

// The checksum of a record whose other bytes sum to sum: the two's complement
// of sum, so that all the record's bytes sum to zero.
inline std::uint8_t ChecksumFor(std::uint8_t sum) { return static_cast<std::uint8_t>(0x100 - sum); }

// Writes byte as two upper-case hex digits.
void FormatHexByte(std::uint8_t byte, char* out);

// Writes value as four upper-case hex digits.
void FormatHexWord(std::uint16_t value, char* out);

// Writes a word address in upper-case hex, at least four digits (at most
// kMaxAddressFinal). Returns the number of characters written.
size_t FormatWideWordAddress(std::uint32_t wordAddress, char* out);
