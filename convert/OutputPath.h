#pragma once

#include <string_view>
#include <vector>

#include "framework/String.h"

inline constexpr std::u16string_view kMethod1Suffix = u"_converted.txt";
inline constexpr std::u16string_view kMethod2Suffix = u"_converted2.txt";

// The output path beside inputPath: its last four characters, whatever they
// are, replaced by suffix (a path of fewer than four characters is replaced
// entirely). C:\a\prog.hex gives C:\a\prog_converted.txt for method 1.
CString OutputPath(const CString& inputPath, std::u16string_view suffix);

// inputPath with the extension of its file name (from its last ".", not the
// name's first character) replaced by extension, or extension appended when
// the name has none. Both "/" and "\\" end a folder name.
// C:\a\fw.hex gives C:\a\fw.vmem for ".vmem"; a.d/fw gives a.d/fw.vmem.
CString WithExtension(const CString& inputPath, std::u16string_view extension);

// path with "_" and lane's number before the extension of its file name (as
// WithExtension finds it), or at its end when the name has none.
// rom.bin gives rom_0.bin for lane 0; a.d/rom gives a.d/rom_1 for lane 1.
CString WithLaneNumber(const CString& path, unsigned lane);

// WithLaneNumber(path, lane) for each lane from 0 up to lanes, the place of
// the number found once for them all.
std::vector<CString> WithLaneNumbers(const CString& path, unsigned lanes);
