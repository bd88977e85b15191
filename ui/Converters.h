#pragma once
// The program's two converters, called for each file of a batch (Start, or
// a drop onto the dialog): the conversion without options, with its
// problems shown as message boxes. Throw CFileException.

#include "framework/String.h"

// Method 1, the word image, into the "_converted.txt" file beside path. A
// line that fails the format check shows "请选择正确格式的文件" (while both
// files are still open) and ends the file's conversion.
void ConvertMethod1(const CString& path);

// Method 2, the word-addressed records, into "_converted2.txt"; as above.
void ConvertMethod2(const CString& path);
