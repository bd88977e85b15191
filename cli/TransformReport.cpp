#include "cli/TransformReport.h"

#include "cli/Number.h"

CString CrcReportLine(std::u16string_view file, const CrcPlacement& placement, const CrcReport& report) {
  const auto digits = static_cast<int>(placement.kind->parameters.width / 4);
  return CString(file) + u": " + CString(placement.kind->name) + u" " + HexText(report.value, digits) + u" over " +
         HexText(report.over.start, 8) + u".." + HexText(report.over.end - 1, 8) + u" stored at " +
         HexText(report.at, 8);
}

CString RefusalLine(std::u16string_view file, const CrcPlacement& placement, TransformRefusal refusal,
                    std::uint64_t address) {
  const CString crc = CString(placement.kind->name) + u" at " + HexText(placement.at, 8);
  if (refusal == TransformRefusal::crcOverNothing) {
    return CString(file) + u": no byte below the " + crc + u" for it to cover";
  }
  return CString(file) + u": the " + crc + u" would overwrite byte " + HexText(address, 8) + u", which an input sets";
}
