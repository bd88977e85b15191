#pragma once
// Where the plain methods (no --extended) write something other than the
// file's memory, counted per kind as the records go by, and told once per
// file and kind at its end: the first line of the kind and how many records
// there were. Counting costs a test of three fields a record; a record of
// the kinds is rare.
//
//  - addressRecord: an 02 to 05 record, written as data (method 1) or with
//    its value's bytes swapped (method 2);
//  - droppedOddByte (method 1): a data record of an odd byte count, whose
//    last byte is not written;
//  - oddAddress: a data record at an odd byte address, written at the word
//    below.

#include <cstdint>

#include "convert/Problem.h"
#include "convert/records/Record.h"

class PlainWarnings {
 public:
  // dropsOddByte: the method drops the odd last byte of a record;
  // swapsAddressValue: it writes an 02 to 05 record back with its value's
  // bytes swapped (else as data).
  PlainWarnings(bool dropsOddByte, bool swapsAddressValue)
      : dropsOddByte_(dropsOddByte), swapsAddressValue_(swapsAddressValue) {}

  [[gnu::always_inline]] void Note(const Record& record) {
    const auto type = static_cast<unsigned>(record.type);
    const bool addressType = type - 2u <= 3u;  // 02 to 05
    if (!addressType && ((static_cast<unsigned>(record.count) | static_cast<unsigned>(record.address)) & 1u) == 0) {
      return;
    }
    NoteRare(record.line, record.type, record.count, record.address, addressType);
  }

  // Reports one warning for each kind seen (addressRecord, droppedOddByte,
  // oddAddress, in that order).
  void Report(ProblemSink& sink) const;

 private:
  struct Tally {
    std::uint64_t firstLine = 0;
    std::uint64_t records = 0;
    void Add(std::uint64_t line) {
      if (records++ == 0) firstLine = line;
    }
  };

  // The fields by value, so that no call sees the record: its fields stay
  // in registers.
  void NoteRare(std::uint64_t line, RecordType type, std::int32_t count, std::int32_t address, bool addressType);
  static void ReportTally(ProblemKind kind, const Tally& tally, ProblemSink& sink);

  bool dropsOddByte_;
  bool swapsAddressValue_;
  Tally addressRecords_;
  Tally droppedOddBytes_;
  Tally oddAddresses_;
};
