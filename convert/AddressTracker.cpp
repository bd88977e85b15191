#include "convert/AddressTracker.h"

#include "convert/HexField.h"

namespace {

constexpr std::int64_t kSegmentSize = 0x10000;

}  // namespace

Placement PlainPlacement(const Record& record) {
  return {record.address, record.count > 0 ? record.ByteCount() : 0, 0, false};
}

bool AddressTracker::TakeAddressRecord(const Record& record) {
  switch (record.type) {
    case RecordType::extendedSegmentAddress:
      base_ = std::int64_t{ParseHexField(record.Field(kDataAt, 4))} * 16;
      segmented_ = true;
      return true;
    case RecordType::extendedLinearAddress:
      base_ = std::int64_t{ParseHexField(record.Field(kDataAt, 4))} * kSegmentSize;
      segmented_ = false;
      return true;
    case RecordType::startSegmentAddress:
    case RecordType::startLinearAddress:
      return true;
    case RecordType::data:
    case RecordType::endOfFile:
    case RecordType::other:
      break;
  }
  return false;
}

Placement AddressTracker::Place(const Record& record) const {
  Placement placement = PlainPlacement(record);
  placement.firstAddress = base_ + record.address;
  placement.extended = true;
  const std::int64_t end = std::int64_t{record.address} + record.count;
  if (segmented_ && record.whole && record.address >= 0 && end > kSegmentSize) {
    placement.firstBytes = static_cast<size_t>(kSegmentSize - record.address);
    placement.secondAddress = base_;
  }
  return placement;
}

std::optional<Problem> CheckWordAlignment(const Record& record, const Placement& placement) {
  if (record.count < 1 || placement.firstAddress % 2 == 0) return std::nullopt;
  Problem problem;
  problem.kind = ProblemKind::oddAddress;
  problem.line = record.line;
  problem.column = record.Column(kAddressAt);
  problem.address = static_cast<std::uint64_t>(placement.firstAddress) & 0xFFFFFFFF;
  return problem;
}
