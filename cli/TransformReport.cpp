#include "cli/TransformReport.h"

#include "cli/Number.h"

CString CrcReportLine(std::u16string_view file, const CrcPlacement& placement, const CrcReport& report) {
  const auto digits = static_cast<int>(placement.kind->parameters.width / 4);
  return CString(file) + u": " + CString(placement.kind->name) + u" " + HexText(report.value, digits) + u" over " +
         HexText(report.over.start, 8) + u".." + HexText(report.over.end - 1, 8) + u" stored at " +
         HexText(report.at, 8);
}

