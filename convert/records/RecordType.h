#pragma once
// The Intel HEX record types.

#include <cstdint>

enum class RecordType : std::uint8_t {
  data = 0x00,
  endOfFile = 0x01,
  extendedSegmentAddress = 0x02,
  startSegmentAddress = 0x03,
  extendedLinearAddress = 0x04,
  startLinearAddress = 0x05,
  other,  // any other text in the type field
};
