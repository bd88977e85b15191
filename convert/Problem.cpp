#include "convert/Problem.h"

#include <string>

#include "convert/records/HexDigits.h"

namespace {

CString Decimal(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  return CString(digits.begin(), digits.end());
}

CString Hex(std::uint8_t byte) {
  char digits[2];
  FormatHexByte(byte, digits);
  return CString(digits, digits + 2);
}

// A byte address: "0x" and upper-case hex digits, at least eight.
CString ByteAddress(std::uint64_t address) {
  char digits[kMaxHex64];
  char* const end = FormatHexAtLeast(address, 8, digits);
  CString text(u"0x");
  for (const char* digit = digits; digit != end; ++digit) text += static_cast<char16_t>(*digit);
  return text;
}

CString Mebibytes(std::uint64_t bytes) { return Decimal(bytes >> 20) + u" MiB"; }

// The byte count records of type must have (01: 00, 02 and 04: 02, 03 and
// 05: 04).
std::uint8_t FixedCountOf(std::uint8_t type) { return type == 1 ? 0 : type % 2 == 0 ? 2 : 4; }

}  // namespace

bool IsWarning(ProblemKind kind) { return kind == ProblemKind::oddByteCount; }

CString DescribeProblem(const Problem& problem) {
  switch (problem.kind) {
    case ProblemKind::formatCheck: return CString(kFormatMessage);
    case ProblemKind::emptyLine: return u"empty line";
    case ProblemKind::noColon: return u"record does not start with ':'";
    case ProblemKind::notHexDigit: return u"not a hex digit";
    case ProblemKind::tooShort: return u"record too short";
    case ProblemKind::countMismatch: return u"byte count does not match the record length";
    case ProblemKind::checksumMismatch: return u"checksum mismatch (expected " + Hex(problem.value) + u")";
    case ProblemKind::unknownType: return u"unknown record type " + Hex(problem.value);
    case ProblemKind::countWrongForType:
      return u"record type " + Hex(problem.value) + u" needs a byte count of " + Hex(FixedCountOf(problem.value));
    case ProblemKind::addressNotZero: return u"record type " + Hex(problem.value) + u" needs the address 0000";
    case ProblemKind::missingEndOfFile: return u"missing end-of-file record";
    case ProblemKind::oddAddress:
      return u"data record starts at an odd address (" + ByteAddress(problem.address) +
             u"); --format writes memory images of any alignment";
    case ProblemKind::oddByteCount:
      return u"warning: odd byte count " + CString(problem.text, problem.text + 2) +
             u": the last byte is written as the word 00" + CString(problem.text + 2, problem.text + 4);
    case ProblemKind::byteAlreadySet:
      return u"byte " + ByteAddress(problem.address) + u" already set to " + Hex(problem.value) + u" by line " +
             Decimal(problem.number);
    case ProblemKind::belowOffset:
      return u"byte " + ByteAddress(problem.address) + u" is below the offset " + ByteAddress(problem.number);
    case ProblemKind::beyondDepth:
      return u"byte " + ByteAddress(problem.address) + u" is beyond the depth of " + Decimal(problem.number) +
             u" words";
    case ProblemKind::imageTooLarge:
      return u"byte " + ByteAddress(problem.address) + u" would make the image larger than " +
             Mebibytes(problem.number) + u" without --depth";
    case ProblemKind::beyondFormat:
      return u"byte " + ByteAddress(problem.address) + u" is beyond " + ByteAddress(problem.number) +
             u", the last address the output's records can hold";
  }
  return {};
}

CString ProblemLine(std::u16string_view file, const Problem& problem) {
  CString text(file);
  text += u':';
  text += Decimal(problem.line);
  if (problem.kind != ProblemKind::formatCheck) {
    text += u':';
    text += Decimal(problem.column);
  }
  text += u": ";
  text += DescribeProblem(problem);
  return text;
}
