#pragma once
// Strings of the executable's string table.

#include "framework/String.h"
#include "framework/win32/Win32.h"

// Sets text to string id of the application's resources. False (and text
// empty) if there is no such string.
bool LoadResourceString(UINT id, CString& text);
