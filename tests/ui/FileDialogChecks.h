#pragma once
// The file dialog class: reading a result back path by path, on results laid
// out as the common dialog writes them, without showing a dialog; and the
// real open dialog given selections that fit its buffer and that do not.

#include "Checks.h"

void FileDialogResultCase(Checks& checks);
void FileDialogBufferCase(Checks& checks);
