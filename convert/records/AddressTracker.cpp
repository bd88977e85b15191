#include "convert/records/AddressTracker.h"

#include "convert/records/HexField.h"

bool AddressTracker::TakeBase(const Record& record) {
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

void AddressTracker::SplitAtSegmentEnd(const Record& record, Placement& placement) const {
  if (record.IsWhole()) {
    placement.firstBytes = static_cast<size_t>(kSegmentSize - record.address);
    placement.secondAddress = base_;
  }
}

Problem OddAddress(const Record& record, const Placement& placement) {
  Problem problem;
  problem.kind = ProblemKind::oddAddress;
  problem.line = record.line;
  problem.column = record.Column(kAddressAt);
  problem.address = static_cast<std::uint64_t>(placement.firstAddress) & 0xFFFFFFFF;
  return problem;
}
