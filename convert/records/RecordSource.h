#pragma once
// The record reader: takes the lines of the text-mode reader one by one and
// decodes each into a Record. A line that holds one record, exactly as long
// as its count says, with nothing but printable bytes and all in the read
// buffer, is taken in one step straight from the buffer; any other line goes
// through the reader's general path. Both give the same Record for the same
// line. Allocates nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/records/HexField.h"
#include "convert/records/Record.h"
#include "convert/records/SixteenLine.h"
#include "convert/records/TextRuns.h"
#include "framework/StdioFile.h"

class RecordSource {
 public:
  // lineStarted: the first line is read already (ReadLine), none of it
  // consumed; it is the first record.
  explicit RecordSource(CStdioFile& sourceFile, bool lineStarted = false)
      : sourceFile_(sourceFile), lineStarted_(lineStarted) {}
  RecordSource(const RecordSource&) = delete;
  RecordSource& operator=(const RecordSource&) = delete;

  // Reads the next line into record, valid until the next call. False at the
  // end of the input. Throws CFileException.
  [[gnu::always_inline]] bool Next(Record& record) { return NextRecordLine<false, false>(record) || NextInGeneral(record); }

  // The commonest line of all, taken with every step fixed in size: a data
  // record of 16 bytes (":10", four hex digits of address, "00", 32 data
  // characters and a checksum of two, SixteenLine.h), LF or CR LF, nothing
  // but printable bytes, the line and a few bytes after it in the read
  // buffer. Takes such lines one after another from here on, each read into
  // record as Next does (with decode, as NextDecoded<false> does, and then
  // only when all its characters are hex digits) and handed to take, until
  // take returns false (then false) or the next line is another (then true,
  // that line not read). The reader's place is kept in registers while take
  // runs, and told to the text reader before each call. Never throws but
  // what take throws. kernels: those of SixteenLineAddress (called only
  // where the processor runs them).
  template <bool decode, LoopKernels kernels = LoopKernels::picked, class Take>
  [[gnu::always_inline]] bool TakeSixteens(Record& record, const Take& take) {
    const std::string_view ahead = sourceFile_.BytesAhead();
    const char* line = ahead.data();
    const char* const end = line + ahead.size();
    std::uint64_t lineNumber = sourceFile_.LineNumber();
    while (end - line >= static_cast<std::ptrdiff_t>(kSixteenAhead)) {
      size_t lineEnd = 1;
      if (line[kSixteenTextEnd] != '\n') {
        if (line[kSixteenTextEnd] != '\r' || line[kSixteenTextEnd + 1] != '\n') return true;
        lineEnd = 2;
      }
      const std::int32_t address = SixteenLineAddress<decode, kernels>(line, record.byteSum, record.sumBesidesAddress);
      if (address < 0) return true;
      if constexpr (decode) record.decoded = true;
      const char* const next = line + kSixteenTextEnd + lineEnd;
      sourceFile_.TookLinesTo(next, ++lineNumber);
      record.line = lineNumber;
      record.colons = 1;
      record.emptyLine = false;
      record.text = {line + 1, kSixteenTextEnd - 1};
      record.restSource = nullptr;
      record.count = 16;
      record.address = address;
      record.type = RecordType::data;
      if (!take(record)) return false;
      line = next;
    }
    return true;
  }

  // Next, and the record decoded (Record::Decode<withBytes>), as the strict
  // checks take it. Throws CFileException.
  template <bool withBytes>
  [[gnu::always_inline]] bool NextDecoded(Record& record) {
    if (NextRecordLine<true, withBytes>(record)) return true;
    if (!NextInGeneral(record)) return false;
    record.Decode<withBytes>();
    return true;
  }

 private:
  // Characters held of a line that does not fit the read buffer: one more
  // than the longest record, so that a line too long for any record shows.
  static constexpr size_t kHeld = kMaxRecordDigits + 1;

  // The shortest record line: ":", count, address, type, checksum, LF.
  static constexpr size_t kShortestRecordLine = 1 + kDataAt + 2 + 1;

  // Where the line end of a record of 16 bytes is, and how many bytes
  // TakeSixteens wants in the buffer: the line with CR LF.
  static constexpr size_t kSixteenTextEnd = kSixteenLineText;
  static constexpr size_t kSixteenAhead = kSixteenTextEnd + 2;

  // The one-step path; false, having read nothing, for any other line. With
  // decode, the record is decoded too (Record::Decode<withBytes>).
  template <bool decode, bool withBytes>
  [[gnu::always_inline]] bool NextRecordLine(Record& record) {
    const std::string_view ahead = sourceFile_.BytesAhead();
    if (ahead.size() < kShortestRecordLine || ahead[0] != ':') return false;
    const char* const line = ahead.data();
    const int count = HexPairValue(line + 1);
    if (count < 0) return false;
    const size_t textEnd = 1 + kDataAt + 2 * static_cast<size_t>(count) + 2;  // where the line end must be
    if (textEnd >= ahead.size()) return false;
    size_t lineEnd = 1;
    if (line[textEnd] != '\n') {
      if (line[textEnd] != '\r' || textEnd + 1 == ahead.size() || line[textEnd + 1] != '\n') return false;
      lineEnd = 2;
    }
    // No second colon (the count is hex digits), no line end, 0x00 or 0x1A
    // inside; a text of hex digits alone (decoded) holds none of them.
    if constexpr (decode) {
      record.decoded = withBytes ? DecodeIfHexDigits(line + 1, textEnd - 1, record.bytes, record.byteSum)
                                 : SumIfHexDigits(line + 1, textEnd - 1, record.byteSum);
      if (!record.decoded && !AllPrintable(line + 3, textEnd - 3)) return false;
      if (record.decoded) {
        record.sumBesidesAddress =
            SumBesidesAddressOf<withBytes>(line + 1, textEnd - 1, record.bytes, record.byteSum);
      }
    } else if (!AllPrintable(line + 3, textEnd - 3)) {
      return false;
    }
    sourceFile_.TakeLine(textEnd, lineEnd);

    record.line = sourceFile_.LineNumber();
    record.colons = 1;
    record.emptyLine = false;
    record.text = {line + 1, textEnd - 1};
    record.restSource = nullptr;
    record.count = count;
    if (decode && withBytes && record.decoded) {
      // The same fields from the bytes of their digits: a type "00" to "05"
      // is a byte 0 to 5, and no other text is.
      record.address = record.bytes[kAddressAt / 2] << 8 | record.bytes[kAddressAt / 2 + 1];
      const std::uint8_t type = record.bytes[kTypeAt / 2];
      record.type = type <= static_cast<std::uint8_t>(RecordType::startLinearAddress) ? static_cast<RecordType>(type)
                                                                                      : RecordType::other;
    } else {
      record.address = ParseHexField({line + 1 + kAddressAt, 4});
      record.type = TypeOfField({line + 1 + kTypeAt, 2});
    }
    return true;
  }

  // The general path, for any line. Kept out of the loop of the common one.
  [[gnu::noinline]] bool NextInGeneral(Record& record);

  CStdioFile& sourceFile_;
  bool lineStarted_;
  char held_[kHeld];
};
