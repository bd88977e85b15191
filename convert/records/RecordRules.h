#pragma once
// The rules of Intel HEX records that more than one stage needs, each in
// one place: the fixed byte counts of the types 01 to 05, the checksum, and
// which records are address records.

#include <cstdint>

#include "convert/records/RecordType.h"

// The byte count a record of type (its number, 0x00 to 0xFF) must have: 01
// none, 02 and 04 two, 03 and 05 four; -1 for a type without a fixed count.
constexpr int FixedByteCount(unsigned type) {
  switch (type) {
    case 0x01: return 0;
    case 0x02:
    case 0x04: return 2;
    case 0x03:
    case 0x05: return 4;
    default: return -1;
  }
}

// The checksum of a record whose other bytes sum to sum: the two's
// complement of their sum's low byte, so that all its bytes sum to 0.
constexpr std::uint8_t ChecksumOf(unsigned sum) { return static_cast<std::uint8_t>(0x100 - (sum & 0xFF)); }

// The records that write no data but say where data goes or starts: 02 to 05.
constexpr bool IsAddressRecord(RecordType type) {
  return type == RecordType::extendedSegmentAddress || type == RecordType::startSegmentAddress ||
         type == RecordType::extendedLinearAddress || type == RecordType::startLinearAddress;
}
