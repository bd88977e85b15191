#pragma once
// Extended addressing: the base that segment (02) and linear (04) address
// records set for the data records that follow them.

#include <cstdint>
#include <string_view>

#include "convert/RecordText.h"

class ExtendedAddress {
 public:
  // True when record is one of the address records 02 to 05, which write no
  // line: 02 sets the base to its value x 16, 04 to its value x 65536, 03 and
  // 05 (start addresses) change nothing. The value is the four characters
  // after the type, parsed like the address field; in a well-formed record
  // they are its two data bytes.
  bool TakeAddressRecord(const RecordText& record);

  // The word address of a record whose address field is addressField:
  // (base + address) / 2, truncating towards zero, as the low 32 bits of its
  // two's complement (the address is parsed like the plain methods parse it,
  // so a malformed field can make it negative).
  std::uint32_t WordAddress(std::string_view addressField) const;

 private:
  std::int64_t base_ = 0;
};
