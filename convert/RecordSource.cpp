#include "convert/RecordSource.h"

#include "convert/HexField.h"
#include "convert/HexRuns.h"

namespace {

// The shortest well-formed line: ":", count, address, type, checksum, LF.
constexpr size_t kShortestRecordLine = 1 + kDataAt + 2 + 1;

}  // namespace

void DecodeFields(Record& record) {
  record.count = ParseHexField(record.CountField());
  record.address = ParseHexField(record.AddressField());
  record.type = TypeOfField(record.TypeField());
  const size_t dataEnd = record.count >= 0 ? kDataAt + 2 * static_cast<size_t>(record.count) : 0;
  record.whole = record.count >= 0 && record.text.size() >= dataEnd &&
                 FirstNonHexDigit(record.text.data(), dataEnd) == dataEnd;
  record.wellFormed = false;
}

bool RecordSource::NextWellFormed(Record& record) {
  const std::string_view ahead = sourceFile_.BytesAhead();
  if (ahead.size() < kShortestRecordLine || ahead[0] != ':') return false;
  const char* const line = ahead.data();
  const int count = HexPairValue(line + 1);
  if (count < 0) return false;
  const size_t textEnd = 1 + kDataAt + 2 * static_cast<size_t>(count) + 2;  // where the line end must be
  if (textEnd >= ahead.size()) return false;
  size_t lineEnd;
  if (line[textEnd] == '\n') {
    lineEnd = 1;
  } else if (line[textEnd] == '\r' && textEnd + 1 < ahead.size() && line[textEnd + 1] == '\n') {
    lineEnd = 2;
  } else {
    return false;
  }
  // Hex digits only: no second colon, no line end, 0x00 or 0x1A inside.
  if (!AllHexDigits(line + 1, textEnd - 1)) return false;
  sourceFile_.TakeLine(textEnd, lineEnd);

  record.line = sourceFile_.LineNumber();
  record.colons = 1;
  record.emptyLine = false;
  record.text = {line + 1, textEnd - 1};
  record.restSource = nullptr;
  record.count = count;
  record.address = HexByte(line + 1 + kAddressAt) << 8 | HexByte(line + 1 + kAddressAt + 2);
  record.type = TypeOfField({line + 1 + kTypeAt, 2});
  record.whole = true;
  record.wellFormed = true;
  return true;
}

bool RecordSource::NextInGeneral(Record& record) {
  if (!sourceFile_.ReadLine()) return false;
  record.line = sourceFile_.LineNumber();
  record.restSource = nullptr;
  const std::string_view first = sourceFile_.LineText();
  record.emptyLine = first.empty();
  if (first.empty() || first.front() != ':') {
    record.colons = 0;
    record.text = {};
    DecodeFields(record);
    return true;
  }
  record.colons = sourceFile_.SkipLeading(':');
  const size_t held = sourceFile_.ReadText(held_, kHeld);
  record.text = {held_, held};
  if (held == kHeld && !sourceFile_.LineText().empty()) record.restSource = &sourceFile_;
  DecodeFields(record);
  return true;
}
