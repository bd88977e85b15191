#pragma once
// The ends of a conversion: a file named by its path, or a standard stream
// named "-". One rule for every conversion: whoever opens a file closes it;
// a converter or a writer takes open files and never closes them, and a
// writer never reads an input.

#include <string_view>

#include "framework/OsFile.h"
#include "framework/StdioFile.h"
#include "framework/String.h"

// The path that names standard input (as an input) or standard output (as
// an output).
inline constexpr std::u16string_view kStandardStream = u"-";
// How file errors and problems name them.
inline constexpr std::u16string_view kStandardInputName = u"standard input";
inline constexpr std::u16string_view kStandardOutputName = u"standard output";

// Opens path for reading; "-" takes standard input. Throws CFileException.
void OpenInput(CStdioFile& file, const CString& path);
OsFile OpenBinaryInput(const CString& path);

// Opens path for writing: "-" takes standard output; any other path gets a
// replacement (CStdioFile::OpenReplacement), which takes its place when the
// output is closed. Throws CFileException.
void OpenOutput(CStdioFile& file, const CString& path);

// The name of an input in problems: path, or for "-" kStandardInputName.
CString InputNameOf(const CString& path);
