#pragma once
// A decoded record: one line of the input, cut into its fields by position
// and read as numbers the way the plain methods read them, with where it
// stands in the file. Made by RecordSource; read by the checks, the address
// tracker and the writers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/records/HexDigits.h"
#include "convert/records/HexRuns.h"
#include "convert/records/RecordType.h"
#include "framework/StdioFile.h"

// Positions of the fields in the text after the leading colons.
inline constexpr size_t kCountAt = 0;
inline constexpr size_t kAddressAt = 2;
inline constexpr size_t kTypeAt = 6;
inline constexpr size_t kDataAt = 8;

// Digits of the longest record there can be: count, address, type, 255 data
// bytes, checksum.
inline constexpr size_t kMaxRecordDigits = kDataAt + 255 * 2 + 2;

// width characters of text from position, fewer (or none) where the text
// runs out. Never throws, unlike substr, so that it stays in the hot loop.
inline std::string_view TextPiece(std::string_view text, size_t position, size_t width) {
  if (position >= text.size()) return {};
  return {text.data() + position, std::min(width, text.size() - position)};
}

// The sum of a 16-bit word's two bytes (an address field's, say): what the
// word adds to a record's sum.
inline unsigned SumOfWordBytes(std::uint16_t word) { return (word >> 8) + (word & 0xFFu); }

// For the size hex digits at digits (size even) that write bytes whose sum,
// modulo 256, is byteSum: that sum less the bytes of a record's address
// field (the second and third) and its last byte (its checksum), modulo
// 256: what the bytes of a record moved to another address sum to before
// its new address and checksum. 0 for fewer than four bytes. withBytes:
// those bytes are at bytes already.
template <bool withBytes>
[[gnu::always_inline]] inline std::uint8_t SumBesidesAddressOf(const char* digits, size_t size,
                                                               const std::uint8_t* bytes, std::uint8_t byteSum) {
  if (size < 8) return 0;
  const auto byte = [=](size_t i) { return withBytes ? bytes[i] : HexByte(digits + 2 * i); };
  return static_cast<std::uint8_t>(byteSum - byte(1) - byte(2) - byte(size / 2 - 1));
}

struct Record {
  // --- The line -------------------------------------------------------
  std::uint64_t line = 0;    // 1-based
  std::uint64_t colons = 0;  // the leading colons; 0: the line fails the format check
  bool emptyLine = false;    // the line has no text at all
  // The text after the leading colons: all of it, or its first characters
  // when the rest is still in the file (RestInFile).
  std::string_view text;
  CStdioFile* restSource = nullptr;  // where the rest of a long line is still to be read, or nullptr

  // --- Its fields, as the plain methods read them ------------------------
  std::int32_t count = 0;    // the count field, parsed like strtol
  std::int32_t address = 0;  // the address field, parsed like strtol
  RecordType type = RecordType::other;

  // --- Its bytes, when decoded (Decode) ---------------------------------
  // Those of count, address, type, data and checksum: the text's digit pairs
  // (when decoded with them).
  std::uint8_t bytes[kMaxRecordDigits / 2] = {};
  bool decoded = false;      // the text is an even number of hex digits, at most a record's
  std::uint8_t byteSum = 0;  // then: the sum, modulo 256, of the bytes they write
  // then: byteSum less the address's bytes and the last byte (SumBesidesAddressOf)
  std::uint8_t sumBesidesAddress = 0;

  // Sets decoded, and then byteSum, sumBesidesAddress and, withBytes, bytes.
  template <bool withBytes = true>
  void Decode() {
    decoded = text.size() % 2 == 0 && text.size() <= kMaxRecordDigits &&
              (withBytes ? DecodeIfHexDigits(text.data(), text.size(), bytes, byteSum)
                         : SumIfHexDigits(text.data(), text.size(), byteSum));
    if (decoded) sumBesidesAddress = SumBesidesAddressOf<withBytes>(text.data(), text.size(), bytes, byteSum);
  }
  // For a record decoded with its bytes: its data bytes.
  const std::uint8_t* DecodedData() const { return bytes + kDataAt / 2; }

  bool PassesFormatCheck() const { return colons > 0; }
  bool RestInFile() const { return restSource != nullptr; }

  // width characters from position, fewer (or none) where the text runs out.
  std::string_view Field(size_t position, size_t width) const {
    return TextPiece(text, position, width);
  }
  std::string_view CountField() const { return Field(kCountAt, 2); }
  std::string_view AddressField() const { return Field(kAddressAt, 4); }
  std::string_view TypeField() const { return Field(kTypeAt, 2); }

  // The 1-based column in the line of a position in text.
  std::uint64_t Column(size_t position) const { return colons + position + 1; }

  // The count, address and type fields and all 2 x count data digits are on
  // the line and are hex digits (the checksum need not be there or be right).
  bool IsWhole() const {
    return count >= 0 && text.size() >= DataEnd() && AllHexDigits(text.data(), DataEnd());
  }
  // The line is a record exactly as long as its count says: count, address,
  // type, 2 x count data digits and a checksum (hex digits or not), nothing
  // after them. (A line with its rest in the file is longer than any record.)
  bool IsExact() const { return count >= 0 && text.size() == DataEnd() + 2; }
  // Where the data end: kDataAt + 2 x count (for a count of at least 0).
  size_t DataEnd() const { return kDataAt + 2 * ByteCount(); }

  // IsWhole, and then sum is the sum, modulo 256, of the bytes of count, type
  // and data: those of the record but its address field and checksum. A
  // decoded record with its checksum and nothing after it has the sum
  // already.
  [[gnu::always_inline]] bool IsWholeWithSumBesidesAddress(std::uint8_t& sum) const {
    // Decoded, the count is two hex digits: at least 0, and the whole text is
    // in hand.
    if (decoded && text.size() == DataEnd() + 2) {
      sum = sumBesidesAddress;
      return true;
    }
    if (count < 0 || text.size() < DataEnd()) return false;
    std::uint8_t bodySum = 0;
    if (!SumIfHexDigits(text.data(), DataEnd(), bodySum)) return false;
    // Whole, the address field is four hex digits, the address their value.
    sum = static_cast<std::uint8_t>(bodySum - SumOfWordBytes(static_cast<std::uint16_t>(address)));
    return true;
  }

  // For a whole record: the number of data bytes, the digits of byte i.
  size_t ByteCount() const { return static_cast<size_t>(count); }
  const char* DataDigits(size_t i) const { return text.data() + kDataAt + 2 * i; }
};

// The record type of a type field: "00" to "05" by their exact text, any
// other text is RecordType::other.
inline RecordType TypeOfField(std::string_view field) {
  if (field.size() == 2 && field[0] == '0' && field[1] >= '0' && field[1] <= '5') {
    return static_cast<RecordType>(field[1] - '0');
  }
  return RecordType::other;
}
