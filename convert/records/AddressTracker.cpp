/*
 * The slow paths behind the header's inline placement: the base each address record leaves for
 * later records, the cut at a segment's end, and the odd-address report.
 */
#include "convert/records/AddressTracker.h"

#include "convert/records/HexField.h"

void AddressTracker::TakeBase(const Record& record) {
  if (record.type == RecordType::extendedSegmentAddress) {
    base_ = std::int64_t{ParseHexField(record.Field(kDataAt, 4))} * 16;
    segmented_ = true;
  } else if (record.type == RecordType::extendedLinearAddress) {
    base_ = std::int64_t{ParseHexField(record.Field(kDataAt, 4))} * kSegmentSize;
    segmented_ = false;
  }
}

Placement AddressTracker::SplitAtSegmentEnd(const Record& record, Placement placement) const {
  if (record.IsWhole()) {
    // At address 0xFFF8, 16 bytes split 8 and 8, the second piece wrapping to offset 0, which is
    // base_ itself.
    placement.firstBytes = static_cast<size_t>(kSegmentSize - record.address);
    placement.secondAddress = base_;
  }
  return placement;
}

Problem OddAddress(const Record& record, Placement placement) {
  Problem problem;
  problem.kind = ProblemKind::oddAddress;
  problem.line = record.line;
  problem.column = record.Column(kAddressAt);
  // A negative address shows as its 32-bit two's complement: -1 becomes 0xFFFFFFFF.
  problem.address = static_cast<std::uint64_t>(placement.firstAddress) & 0xFFFFFFFF;
  return problem;
}
