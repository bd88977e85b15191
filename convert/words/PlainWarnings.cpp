/*
 * Sorts the records that Note lets through into tallies, and at the end turns the tallies into
 * warnings.
 */
#include "convert/words/PlainWarnings.h"

void PlainWarnings::NoteRare(std::uint64_t line, RecordType type, std::int32_t count, std::int32_t address,
                             bool addressType) {
  if (addressType) {
    // Method 2 changes the value only where there is a whole word to swap.
    if (!swapsAddressValue_ || count >= 2) addressRecords_.Add(line);
    return;
  }
  // Note also passes other types with an odd field, and data records without bytes; neither loses
  // or moves data. A data record of 5 bytes at address 0x0101 can count in both tallies below.
  if (type != RecordType::data || count < 1) return;
  if (dropsOddByte_ && count % 2 == 1) droppedOddBytes_.Add(line);
  if (address % 2 != 0) oddAddresses_.Add(line);
}

void PlainWarnings::Report(ProblemSink& sink) const {
  ReportTally(swapsAddressValue_ ? ProblemKind::addressRecordSwapped : ProblemKind::addressRecordAsData,
              addressRecords_, sink);
  ReportTally(ProblemKind::droppedOddByte, droppedOddBytes_, sink);
  ReportTally(ProblemKind::plainOddAddress, oddAddresses_, sink);
}

void PlainWarnings::ReportTally(ProblemKind kind, const Tally& tally, ProblemSink& sink) {
  if (tally.records == 0) return;
  Problem problem;
  problem.kind = kind;
  problem.line = tally.firstLine;
  problem.number = tally.records;
  sink.Report(problem);
}
