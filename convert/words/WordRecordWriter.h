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
#include <cstring>
#include <optional>

#include "convert/records/RecordRules.h"
#include "convert/records/AddressTracker.h"
#include "convert/words/DataWords.h"
#include "convert/words/OutputLine.h"
#include "convert/words/PlainWarnings.h"
#include "convert/Problem.h"
#include "convert/records/Record.h"
#include "framework/StdioFile.h"

class WordRecordWriter {
 public:
  static constexpr bool kStopsAtEndOfFile = false;
  static constexpr bool kImageInputRules = false;
  static constexpr bool kTakesAnyAlignment = false;
  static constexpr bool kReadsDecodedBytes = false;  // the words come from the text

  WordRecordWriter(CStdioFile& desFile, bool fixChecksums) : desFile_(desFile), fixChecksums_(fixChecksums) {}

  // Writes the record (and the 04 records it needs). Never stops the file.
  // Throws CFileException.
  [[gnu::always_inline]] std::optional<Problem> Write(const Record& record, const Placement& placement, ProblemSink&) {
    if (!placement.extended) plainWarnings_.Note(record);
    if (placement.Splits(record)) {
      const Record copy = record;  // (made only here, as in AddressTracker::Place)
      WritePieces(copy, placement);
      return std::nullopt;
    }
    const std::uint32_t wordAddress = FirstWordAddress(placement);
    if (placement.extended) WriteHighWordIfChanged(wordAddress);
    if (record.IsExact()) {
      // The commonest record, of 16 bytes, written by code of its own.
      if (record.count == 16) {
        WriteExact<true>(record, wordAddress, placement.extended);
      } else {
        WriteExact<false>(record, wordAddress, placement.extended);
      }
      return std::nullopt;
    }
    std::uint8_t sumBesidesAddress = 0;
    if (fixChecksums_ && record.IsWholeWithSumBesidesAddress(sumBesidesAddress)) {
      WriteRecordLine(record, wordAddress, placement.extended, &sumBesidesAddress);
    } else if (record.RestInFile()) {
      const Record copy = record;  // (made only here, as in AddressTracker::Place)
      WriteLongLine(copy, wordAddress, placement.extended);
    } else {
      WriteRecordLine(record, wordAddress, placement.extended, nullptr);
    }
    return std::nullopt;
  }

  // Where the records written without extended addressing are not the
  // file's memory (PlainWarnings), to sink.
  void ReportPlainWarnings(ProblemSink& sink) const { plainWarnings_.Report(sink); }

 private:
  // ":", count, address, type, 4 characters per word, then what the line
  // held after them (the checksum in a record), CR LF.
  static constexpr size_t kMaxLine = 1 + 2 + kMaxHex32 + 2 + 127 * 4 + kMaxRecordDigits + 1 + 2;

  // The record with its word address (lowHalf: its low 16 bits as four
  // digits; else at least four digits) and its swapped words, then the rest
  // of its line as it is; or, given the sum of a whole record's bytes but
  // its address and checksum (IsWholeWithSumBesidesAddress), its odd last
  // byte and a new checksum.
  [[gnu::always_inline]] void WriteRecordLine(const Record& record, std::uint32_t wordAddress, bool lowHalf,
                                              const std::uint8_t* sumBesidesAddress) {
    const std::string_view text = record.text;
    const std::int32_t count = record.count;
    WriteBuiltLine<kMaxLine>(desFile_, [=](char* out) __attribute__((always_inline)) {
      const size_t words = WordCount(count);
      out = AppendRecordHead(text, count, wordAddress, lowHalf, out);
      if (sumBesidesAddress == nullptr) return AppendLineEnd(Append(out, RestAfterWords(text, words)));
      // A whole record's address field is four hex digits, so its word
      // address is written as four digits too: its low 16 bits.
      if (count % 2 == 1) out = Append(out, TextPiece(text, kDataAt + 4 * words, 2));
      const unsigned sum = *sumBesidesAddress + SumOfWordBytes(static_cast<std::uint16_t>(wordAddress & 0xFFFF));
      return AppendLineEnd(FormatHexByte(ChecksumOf(sum), out));
    });
  }

  // Write for a record exactly as long as its count says
  // (Record::IsExact); sixteen: its count is 16.
  template <bool sixteen>
  [[gnu::always_inline]] void WriteExact(const Record& record, std::uint32_t wordAddress, bool lowHalf) {
    std::uint8_t sumBesidesAddress = 0;
    if (!fixChecksums_) {
      WriteExactRecordLine<false, sixteen>(record, wordAddress, lowHalf, 0);
    } else if (record.IsWholeWithSumBesidesAddress(sumBesidesAddress)) {
      WriteExactRecordLine<true, sixteen>(record, wordAddress, lowHalf, sumBesidesAddress);
    } else {
      WriteExactRecordLine<false, sixteen>(record, wordAddress, lowHalf, 0);
    }
  }

  // WriteRecordLine for a record exactly as long as its count says
  // (Record::IsExact), every field where it must be: the record with its
  // checksum copied or, newChecksum, a new one from the sum of its bytes but
  // its address and checksum (IsWholeWithSumBesidesAddress); sixteen: its
  // count is 16.
  template <bool newChecksum, bool sixteen>
  [[gnu::always_inline]] void WriteExactRecordLine(const Record& record, std::uint32_t wordAddress, bool lowHalf,
                                                   std::uint8_t sumBesidesAddress) {
    const char* const text = record.text.data();
    const std::int32_t count = sixteen ? 16 : record.count;
    // The new checksum, worked out before the line so that only it is kept
    // while the words are written.
    const std::uint8_t checksum =
        ChecksumOf(sumBesidesAddress + SumOfWordBytes(static_cast<std::uint16_t>(wordAddress & 0xFFFF)));
    WriteBuiltLine<kMaxLine>(desFile_, [=](char* out) __attribute__((always_inline)) {
      const size_t words = static_cast<size_t>(count / 2);
      *out++ = ':';
      std::memcpy(out, text + kCountAt, 2);
      out = lowHalf ? FormatHexWord(static_cast<std::uint16_t>(wordAddress & 0xFFFF), out + 2)
                    : FormatHexAtLeast4(wordAddress, out + 2);
      std::memcpy(out, text + kTypeAt, 2);
      out = WriteWholeDataWords<false>(text + kDataAt, words, out + 2);
      // The odd last byte, if any, and the checksum.
      const char* const rest = text + kDataAt + 4 * words;
      if constexpr (newChecksum) {
        if (count % 2 == 1) {
          std::memcpy(out, rest, 2);
          out += 2;
        }
        return AppendLineEnd(FormatHexByte(checksum, out));
      } else {
        if (count % 2 == 1) {
          std::memcpy(out, rest, 4);
          return AppendLineEnd(out + 4);
        }
        std::memcpy(out, rest, 2);
        return AppendLineEnd(out + 2);
      }
    });
  }

  // ":", the count as read, the word address, the type as read and the
  // swapped data words of the record whose text is text and whose count
  // parses to count. Returns the end.
  [[gnu::always_inline]] static char* AppendRecordHead(std::string_view text, std::int32_t count, std::uint32_t wordAddress, bool lowHalf,
                                char* out) {
    *out++ = ':';
    out = Append(out, TextPiece(text, kCountAt, 2));
    out = lowHalf ? FormatHexWord(static_cast<std::uint16_t>(wordAddress & 0xFFFF), out)
                  : FormatHexAtLeast4(wordAddress, out);
    out = Append(out, TextPiece(text, kTypeAt, 2));
    return WriteDataWords<false>(text, kDataAt, WordCount(count), out);
  }

  // What the line holds after its data words.
  static std::string_view RestAfterWords(std::string_view text, size_t words) {
    return TextPiece(text, kDataAt + 4 * words, text.size());
  }

  // A record split at its segment's end, as two records.
  void WritePieces(const Record& record, Placement placement);  // by value: the caller's stays in registers
  // WriteRecordLine without a new checksum, for a line that goes on in the
  // file: the rest is copied from there.
  void WriteLongLine(const Record& record, std::uint32_t wordAddress, bool lowHalf);

  void WriteHighWordIfChanged(std::uint32_t wordAddress) {
    const std::uint32_t high = wordAddress >> 16;
    if (high != highWord_) WriteHighWord(static_cast<std::uint16_t>(high));
  }
  void WriteHighWord(std::uint16_t high);
  void WritePiece(const Record& record, std::uint32_t wordAddress, size_t firstByte, size_t bytes);

  CStdioFile& desFile_;
  bool fixChecksums_;
  static constexpr std::uint32_t kNoHighWord = 0x10000;  // no 16-bit value: none written yet
  std::uint32_t highWord_ = kNoHighWord;  // the high 16 bits last written in an 04 record
  PlainWarnings plainWarnings_{false, true};
};
