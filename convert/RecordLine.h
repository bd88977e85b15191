#pragma once
// The shared front of a record line: the format check, colon removal and the
// fields cut by fixed positions, the data word count, the output line, and
// the loop over the lines of a file. Written once for both sources of a
// line's text (LineSources.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/Convert.h"
#include "convert/HexField.h"
#include "convert/LineSources.h"
#include "convert/RecordFields.h"
#include "framework/StdioFile.h"

// The message of a line that fails the format check.
inline constexpr std::u16string_view kFormatMessage = u"请选择正确格式的文件";

// Most data words a record can announce: a count field parses to at most 0xFF.
inline constexpr int kMaxWords = 0xFF / 2;

// The format check: a record line's first character is ':'. An empty line fails.
inline bool PassesFormatCheck(std::string_view oneLine) { return !oneLine.empty() && oneLine.front() == ':'; }

// Removes all leading colons, then cuts num, address and lastLine from the
// front of oneLine.
template <class Line>
inline void CutFields(Line& oneLine, RecordFields& fields) {
  oneLine.SkipColons();
  if (oneLine.CutWholeFields(fields)) return;
  fields.num = oneLine.Take(2, fields.storage);
  fields.address = oneLine.Take(4, fields.storage + 2);
  fields.lastLine = oneLine.Take(2, fields.storage + 6);
}

// The number of data words the parsed count announces: count / 2, none when
// that is zero or negative.
inline int WordCount(std::string_view num) {
  const std::int32_t words = ParseHexField(num) / 2;
  return words > 0 ? words : 0;
}

// Where one output line is built: straight in the output buffer when it has
// room for the longest line, else in a local array.
template <size_t kMaxSize>
class OutputLine {
 public:
  explicit OutputLine(CStdioFile& desFile) : desFile_(desFile), begin_(desFile.Reserve(kMaxSize)) {
    if (begin_ == nullptr) begin_ = local_;
  }
  char* Begin() const { return begin_; }
  // Takes [Begin(), end) into the output.
  void Write(const char* end) {
    if (begin_ == local_) {
      desFile_.WriteString({local_, static_cast<size_t>(end - local_)});
    } else {
      desFile_.Commit(end);
    }
  }

 private:
  CStdioFile& desFile_;
  char* begin_;
  char local_[kMaxSize];
};

// Reads sourceFile line by line and hands each line that passes the format
// check to convertRecord(oneLine), a WholeLine or a PiecewiseLine, until the
// input ends or convertRecord returns false. Returns the number of the line
// that failed the format check, if one did.
template <class ConvertRecord>
ConvertResult ForEachRecord(CStdioFile& sourceFile, ConvertRecord&& convertRecord) {
  for (;;) {
    std::string_view text;
    bool goesOn;
    if (sourceFile.ReadWholeLine(text)) {
      if (!PassesFormatCheck(text)) return {sourceFile.LineNumber()};
      WholeLine oneLine(text);
      goesOn = convertRecord(oneLine);
    } else {
      if (!sourceFile.ReadLine()) return {};
      if (!PassesFormatCheck(sourceFile.LineText())) return {sourceFile.LineNumber()};
      if (sourceFile.WholeLineText(text)) {
        WholeLine oneLine(text);
        goesOn = convertRecord(oneLine);
        sourceFile.Consume(text.size());
      } else {
        PiecewiseLine oneLine(sourceFile);
        goesOn = convertRecord(oneLine);
      }
    }
    if (!goesOn) return {};
  }
}
