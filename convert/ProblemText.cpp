#include "convert/ProblemText.h"

#include "convert/NumberText.h"
#include "convert/records/HexDigits.h"
#include "convert/image/Crc.h"
#include "convert/records/RecordRules.h"

namespace {


CString Hex(std::uint8_t byte) {
  char digits[2];
  FormatHexByte(byte, digits);
  return CString(digits, digits + 2);
}


// A byte address: at least eight digits.
CString ByteAddress(std::uint64_t address) { return HexText(address, 8); }

// " (N such records)", or " (1 such record)".
CString SuchRecords(std::uint64_t n) { return u" (" + DecimalText(n) + (n == 1 ? u" such record)" : u" such records)"); }

CString Mebibytes(std::uint64_t bytes) { return DecimalText(bytes >> 20) + u" MiB"; }

bool IsBinary(std::span<const InputName> inputs, std::uint16_t input) {
  return input < inputs.size() && inputs[input].binary;
}

CString NameOf(std::span<const InputName> inputs, std::uint16_t input) {
  return input < inputs.size() ? inputs[input].name : CString();
}

// "LINE", or for a binary input "+0xOFFSET".
CString LineOrOffset(std::span<const InputName> inputs, std::uint16_t input, std::uint64_t line) {
  return IsBinary(inputs, input) ? u"+" + HexText(line, 1) : DecimalText(line);
}

// Where a byte was set before: "line 3" in the same input, else "a.hex:3".
CString HeldBy(const Problem& problem, std::span<const InputName> inputs) {
  if (problem.held.input == problem.input && !IsBinary(inputs, problem.input)) {
    return u"line " + DecimalText(problem.held.line);
  }
  return NameOf(inputs, problem.held.input) + u":" + LineOrOffset(inputs, problem.held.input, problem.held.line);
}

// "crc32 at 0x00007FFC": the CRC of a problem and where it goes.
CString CrcAt(const Problem& problem) {
  return CString(kCrcKinds[problem.value].name) + u" at " + ByteAddress(problem.number);
}

// The problems of a whole input, named by the input alone.
bool HasLine(ProblemKind kind) { return kind != ProblemKind::noRecord && kind != ProblemKind::emptyBinary; }

}  // namespace

CString DescribeProblem(const Problem& problem, std::span<const InputName> inputs) {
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
      return u"record type " + Hex(problem.value) + u" needs a byte count of " +
             Hex(static_cast<std::uint8_t>(FixedByteCount(problem.value)));
    case ProblemKind::addressNotZero: return u"record type " + Hex(problem.value) + u" needs the address 0000";
    case ProblemKind::missingEndOfFile: return u"missing end-of-file record";
    case ProblemKind::oddAddress:
      return u"data record starts at an odd address (" + ByteAddress(problem.address) + u")";
    case ProblemKind::oddByteCount:
      return u"warning: odd byte count " + CString(problem.text, problem.text + 2) +
             u": the last byte is written as the word 00" + CString(problem.text + 2, problem.text + 4);
    case ProblemKind::byteAlreadySet:
      return u"byte " + ByteAddress(problem.address) + u" already set to " + Hex(problem.value) + u" by " +
             HeldBy(problem, inputs);
    case ProblemKind::belowOffset:
      return u"byte " + ByteAddress(problem.address) + u" is below the offset " + ByteAddress(problem.number);
    case ProblemKind::beyondDepth:
      return u"byte " + ByteAddress(problem.address) + u" is beyond the depth of " + DecimalText(problem.number) +
             u" words";
    case ProblemKind::beyondLaneDepth:
      return u"byte " + ByteAddress(problem.address) + u" is beyond the depth of " + DecimalText(problem.number) +
             u" words of lane " + DecimalText(problem.value);
    case ProblemKind::imageTooLarge:
      return u"byte " + ByteAddress(problem.address) + u" would make the image larger than " +
             Mebibytes(problem.number);
    case ProblemKind::addressRecordAsData:
      return u"warning: address record (type 02 to 05) written as data" + SuchRecords(problem.number);
    case ProblemKind::addressRecordSwapped:
      return u"warning: address record (type 02 to 05) written with its value's bytes swapped" +
             SuchRecords(problem.number);
    case ProblemKind::droppedOddByte:
      return u"warning: odd byte count, the last byte not written" + SuchRecords(problem.number);
    case ProblemKind::plainOddAddress:
      return u"warning: data record at an odd address, written at the word below" + SuchRecords(problem.number);
    case ProblemKind::crcOverNothing:
      return u"no byte below the " + CrcAt(problem) + u" for it to cover";
    case ProblemKind::crcOnInputBytes:
      return u"the " + CrcAt(problem) + u" would overwrite byte " + ByteAddress(problem.address) +
             u", which an input sets";
    case ProblemKind::beyondFormat:
      return u"byte " + ByteAddress(problem.address) + u" is beyond " + ByteAddress(problem.number) +
             u", the last address the output's records can hold";
    case ProblemKind::noEndOfFile: return u"warning: no end-of-file record";
    case ProblemKind::noRecord: return u"no record in the file";
    case ProblemKind::emptyBinary: return u"the file is empty";
    case ProblemKind::unknownInput:
      return u"neither Intel HEX (':') nor Motorola S-records ('S'): the two formats read";
    case ProblemKind::srecNoS: return u"record does not start with 'S'";
    case ProblemKind::srecUnknownType:
      if (problem.value > 0x20 && problem.value < 0x7F) {
        return u"unknown record type S" + CString(1, static_cast<char16_t>(problem.value));
      }
      return u"unknown record type: byte " + Hex(problem.value) + u" after 'S'";
    case ProblemKind::srecCountWrong:
      return u"record count " + DecimalText(problem.number) + u" does not match the " + DecimalText(problem.address) +
             u" data records before it";
    case ProblemKind::srecAfterEnd: return u"record after the end record";
  }
  return {};
}

CString ProblemLine(std::span<const InputName> inputs, const Problem& problem) {
  CString text = NameOf(inputs, problem.input);
  const bool whole = problem.input < inputs.size() && inputs[problem.input].whole;
  if (HasLine(problem.kind) && !whole) {
    text += u':';
    text += LineOrOffset(inputs, problem.input, problem.line);
    if (problem.column != 0) {
      text += u':';
      text += DecimalText(problem.column);
    }
  }
  text += u": ";
  text += DescribeProblem(problem, inputs);
  return text;
}

CString ProblemLine(std::u16string_view file, const Problem& problem) {
  const InputName input{CString(file), false};
  Problem one = problem;
  one.input = 0;
  if (one.held.input == problem.input) one.held.input = 0;
  return ProblemLine(std::span<const InputName>(&input, 1), one);
}
