#pragma once
// What the image steps tell the user, one line each (no line end), on
// standard error: the CRC placed, or why a step refused the image.

#include <string_view>

#include "convert/image/Transforms.h"
#include "framework/String.h"

// "fw.hex: crc32 0x1A2B3C4D over 0x08000000..0x0801FFFB stored at 0x0801FFFC":
// the range inclusive, the value in as many digits as the CRC has.
CString CrcReportLine(std::u16string_view file, const CrcPlacement& placement, const CrcReport& report);

// The refusal, naming file.
CString RefusalLine(std::u16string_view file, const CrcPlacement& placement, TransformRefusal refusal,
                    std::uint64_t address);
