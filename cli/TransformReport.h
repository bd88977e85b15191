#pragma once
// What the image steps tell the user on standard error besides problems:
// the CRC placed, in one line (no line end).

#include <string_view>

#include "convert/image/Transforms.h"
#include "framework/String.h"

// "fw.hex: crc32 0x1A2B3C4D over 0x08000000..0x0801FFFB stored at 0x0801FFFC":
// the range inclusive, the value in as many digits as the CRC has.
CString CrcReportLine(std::u16string_view file, const CrcPlacement& placement, const CrcReport& report);

