#pragma once
// Method 1's writer, the word image: for each record a line of "@", the word
// address in upper-case hex (at least four digits) and each data word after a
// space, its bytes swapped. The rest of the line (the checksum, an odd last
// byte) is dropped; with extended addressing an odd last byte is written as a
// word of its own, its upper byte 00, with a warning.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/records/AddressTracker.h"
#include "convert/words/DataWords.h"
#include "convert/words/OutputLine.h"
#include "convert/words/PlainWarnings.h"
#include "convert/Problem.h"
#include "convert/records/Record.h"
#include "framework/StdioFile.h"

class WordLineWriter {
 public:
  static constexpr bool kStopsAtEndOfFile = true;
  static constexpr bool kImageInputRules = false;
  static constexpr bool kTakesAnyAlignment = false;
  static constexpr bool kReadsDecodedBytes = false;  // the words come from the text

  explicit WordLineWriter(CStdioFile& desFile) : desFile_(desFile) {}

  // Writes the record's line, or two lines for a record split at a segment's
  // end. Reports the odd-count warning to warnings. Never stops the file.
  // Throws CFileException.
  [[gnu::always_inline]] std::optional<Problem> Write(const Record& record, const Placement& placement,
                                                     ProblemSink& warnings) {
    if (!placement.extended) plainWarnings_.Note(record);
    if (placement.Splits(record) || (placement.extended && record.count % 2 == 1)) {
      const Record copy = record;  // (made only here, as in AddressTracker::Place)
      WriteExtended(copy, placement, warnings);
    } else if (record.IsExact()) {
      // The commonest record, of 16 bytes, written by code of its own.
      if (record.count == 16) {
        WriteExactLine<true>(record, FirstWordAddress(placement));
      } else {
        WriteExactLine<false>(record, FirstWordAddress(placement));
      }
    } else {
      WriteLine(record, FirstWordAddress(placement), 0, WordCount(record.count), false);
    }
    return std::nullopt;
  }

  // Where the records written without extended addressing are not the
  // file's memory (PlainWarnings), to sink.
  void ReportPlainWarnings(ProblemSink& sink) const { plainWarnings_.Report(sink); }

 private:
  // "@", the address, " " and 4 characters per word (with a padded last
  // byte, 128 of them), CR LF.
  static constexpr size_t kMaxLine = 1 + kMaxHex32 + 128 * 5 + 2;

  // Write for a record split at its segment's end, or with an odd count
  // placed by extended addressing.
  // (placement by value, so that the caller's stays in registers).
  void WriteExtended(const Record& record, Placement placement, ProblemSink& warnings);

  // One line: words data words from word firstWord on, at wordAddress, and
  // when padLastByte the odd last byte as a word of its own.
  [[gnu::always_inline]] void WriteLine(const Record& record, std::uint32_t wordAddress, size_t firstWord, size_t words,
                 bool padLastByte) {
    const std::string_view text = record.text;
    const char* const lastByte = padLastByte ? record.DataDigits(record.ByteCount() - 1) : nullptr;
    WriteBuiltLine<kMaxLine>(desFile_, [=](char* out) __attribute__((always_inline)) {
      *out++ = '@';
      out = FormatHexAtLeast4(wordAddress, out);
      out = WriteDataWords<true>(text, kDataAt + 4 * firstWord, words, out);
      if (lastByte != nullptr) out = AppendPaddedByte(lastByte, out);
      return AppendLineEnd(out);
    });
  }

  // WriteLine of all the words of a record exactly as long as its count
  // says (Record::IsExact), at wordAddress; an odd last byte is dropped.
  // sixteen: its count is 16.
  template <bool sixteen>
  [[gnu::always_inline]] void WriteExactLine(const Record& record, std::uint32_t wordAddress) {
    const char* const digits = record.DataDigits(0);
    const size_t words = sixteen ? 8 : static_cast<size_t>(record.count / 2);
    WriteBuiltLine<kMaxLine>(desFile_, [=](char* out) __attribute__((always_inline)) {
      *out++ = '@';
      out = FormatHexAtLeast4(wordAddress, out);
      if constexpr (sixteen) {
        out = WEXAL_PICK_SSSE3(SwapEightWholeWordsSpacedSsse3(digits, out), WriteWholeDataWords<true>(digits, 8, out));
        return AppendLineEnd(out);
      }
      return AppendLineEnd(WriteWholeDataWords<true>(digits, words, out));
    });
  }

  // " 00" and the two digits of a byte.
  static char* AppendPaddedByte(const char* digits, char* out);

  CStdioFile& desFile_;
  PlainWarnings plainWarnings_{true, false};
};
