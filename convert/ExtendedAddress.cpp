#include "convert/ExtendedAddress.h"

#include "convert/HexField.h"

bool ExtendedAddress::TakeAddressRecord(const RecordText& record) {
  const std::string_view type = record.Field(kTypeAt, 2);
  if (type == "02" || type == "04") {
    const std::int64_t value = ParseHexField(record.Field(kDataAt, 4));
    base_ = type == "02" ? value * 16 : value * 65536;
    return true;
  }
  return type == "03" || type == "05";
}

std::uint32_t ExtendedAddress::WordAddress(std::string_view addressField) const {
  return static_cast<std::uint32_t>((base_ + ParseHexField(addressField)) / 2);
}
