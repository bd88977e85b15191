/*
 * Reads a line of any shape into a Record, its text copied to a fixed buffer that later calls
 * reuse.
 */
#include "convert/records/RecordSource.h"

#include "convert/records/HexField.h"

namespace {

// Fills record's fields from its text.
void DecodeFields(Record& record) {
  record.count = ParseHexField(record.CountField());
  record.address = ParseHexField(record.AddressField());
  record.type = TypeOfField(record.TypeField());
}

}  // namespace

bool RecordSource::NextInGeneral(Record& record) {
  if (lineStarted_) {
    // Cleared at once, so that only the first call skips ReadLine.
    lineStarted_ = false;
  } else if (!sourceFile_.ReadLine()) {
    return false;
  }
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
  // A full buffer alone does not prove more follows: exactly kHeld characters after the colons
  // leave restSource null.
  if (held == kHeld && !sourceFile_.LineText().empty()) record.restSource = &sourceFile_;
  DecodeFields(record);
  return true;
}
