#pragma once
// One batch of files, as the Start command and a drop onto the dialog run it:
// each path in the order given, with the method the combo box names.

#include <vector>

#include "framework/String.h"

// Converts each path with "方法一" or "方法二" when choice is exactly one of
// them (any other text converts nothing), then shows "转换完成！". A format
// failure shows its message and the batch goes on; a file error ends it and
// passes out.
void ConvertBatch(const CString& choice, const std::vector<CString>& paths);

// The message for dropped folders: "文件夹不能转换：" and each folder's path
// on a line of its own.
CString FoldersMessage(const std::vector<CString>& folders);
