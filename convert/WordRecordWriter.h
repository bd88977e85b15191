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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/AddressTracker.h"
#include "convert/DataWords.h"
#include "convert/OutputLine.h"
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
  std::optional<Problem> Write(const Record& record, const Placement& placement, ProblemSink&) {
    if (placement.extended || fixChecksums_ || record.RestInFile()) {
      WriteWithOptions(record, placement);
    } else {
      WriteAsRead(record, WordAddressOf(placement.firstAddress));
    }
    return std::nullopt;
  }

 private:
  // ":", count, address, type, 4 characters per word, then what the line
  // held after them (the checksum in a record), CR LF.
  static constexpr size_t kMaxLine = 1 + 2 + kMaxHex32 + 2 + 127 * 4 + kMaxRecordDigits + 1 + 2;

  // The plain form: the record with its word address (at least four digits)
  // and its swapped words, then the rest of its line as it is.
  void WriteAsRead(const Record& record, std::uint32_t wordAddress) {
    const std::string_view text = record.text;
    const std::int32_t count = record.count;
    WriteBuiltLine<kMaxLine>(desFile_, [=](char* out) {
      *out++ = ':';
      out = Append(out, text.substr(kCountAt, 2));
      out = FormatHexAtLeast4(wordAddress, out);
      out = Append(out, text.size() > kTypeAt ? text.substr(kTypeAt, 2) : std::string_view{});
      const size_t words = WordCount(count);
      out = WriteDataWords<false>(text, kDataAt, words, out);
      out = Append(out, text.substr(std::min(kDataAt + 4 * words, text.size())));
      return AppendLineEnd(out);
    });
  }

  // Write for a record placed by extended addressing, with fixChecksums, or
  // whose line goes on in the file.
  void WriteWithOptions(const Record& record, const Placement& placement);
  void WriteHighWordIfChanged(std::uint32_t wordAddress);
  void WritePiece(const Record& record, std::uint32_t wordAddress, size_t firstByte, size_t bytes);

  CStdioFile& desFile_;
  bool fixChecksums_;
  bool highWordWritten_ = false;
  std::uint16_t highWord_ = 0;
};
