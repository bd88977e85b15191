#include "convert/RecordProblem.h"

#include "convert/HexBytes.h"

namespace {

CString WithHexByte(std::u16string_view before, std::uint8_t byte, std::u16string_view after = {}) {
  char digits[2];
  FormatHexByte(byte, digits);
  CString text(before);
  text += static_cast<char16_t>(digits[0]);
  text += static_cast<char16_t>(digits[1]);
  text += after;
  return text;
}

}  // namespace

CString DescribeRecordProblem(const RecordError& error) {
  switch (error.problem) {
    case RecordProblem::emptyLine: return u"empty line";
    case RecordProblem::noColon: return u"record does not start with ':'";
    case RecordProblem::notHexDigit: return u"not a hex digit";
    case RecordProblem::tooShort: return u"record too short";
    case RecordProblem::countMismatch: return u"byte count does not match the record length";
    case RecordProblem::checksumMismatch: return WithHexByte(u"checksum mismatch (expected ", error.value, u")");
    case RecordProblem::unknownType: return WithHexByte(u"unknown record type ", error.value);
    case RecordProblem::countWrongForType: {
      const auto count = static_cast<std::uint8_t>(FixedCountOfType(error.value));
      return WithHexByte(WithHexByte(u"record type ", error.value, u" needs a byte count of "), count);
    }
    case RecordProblem::missingEndOfFile: return u"missing end-of-file record";
    case RecordProblem::none:
    case RecordProblem::formatCheck: break;
  }
  return {};
}
