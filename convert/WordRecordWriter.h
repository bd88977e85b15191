#pragma once
// Method 2's writer, word-addressed records: each record written back with
// its word address and its data words swapped, everything else copied as it
// is (the checksum too). Options:
//  - extended addressing: the address is the low 16 bits of the word
//    address; a type 04 record with the high 16 bits goes before the first
//    record and before each one whose high bits differ from the last written.
//    A record split at its segment's end becomes two records with checksums
//    of their own;
//  - fixChecksums: a whole record gets a valid checksum in place of whatever
//    followed its data.

#include <cstdint>
#include <optional>

#include "convert/AddressTracker.h"
#include "convert/Problem.h"
#include "convert/Record.h"
#include "framework/StdioFile.h"

class WordRecordWriter {
 public:
  static constexpr bool kStopsAtEndOfFile = false;
  static constexpr bool kTakesAnyAlignment = false;

  WordRecordWriter(CStdioFile& desFile, bool fixChecksums) : desFile_(desFile), fixChecksums_(fixChecksums) {}

  // Writes the record (and the 04 records it needs). Never stops the file.
  // Throws CFileException.
  std::optional<Problem> Write(const Record& record, const Placement& placement, ProblemSink& warnings);

 private:
  void WriteHighWordIfChanged(std::uint32_t wordAddress);
  void WritePiece(const Record& record, std::uint32_t wordAddress, size_t firstByte, size_t bytes);
  void WriteAsRead(const Record& record, const Placement& placement);

  CStdioFile& desFile_;
  bool fixChecksums_;
  bool highWordWritten_ = false;
  std::uint16_t highWord_ = 0;
};
