#pragma once
// Reading a file dialog's result back path by path, on results laid out as
// the common dialog writes them, without showing a dialog.

#include "Checks.h"

void FileDialogResultCase(Checks& checks);
