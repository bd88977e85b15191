#pragma once
// Initial contents of a dialog's controls, kept in the executable as a
// resource of type 240 (RT_DLGINIT) named like the dialog template. The data
// is a sequence of records, each
//   WORD  control id (0 ends the data)
//   WORD  message
//   DWORD length of the data that follows, in bytes
//   BYTE  data[length]
// Supported message: CB_ADDSTRING (0x0143), whose data is a UTF-16LE string
// ending in a NUL character. Records of other messages are skipped.

#include "framework/win32/Win32.h"

inline constexpr WORD kDialogInitResourceType = 240;

// Sends the records of dialog templateId's initial data to the controls of
// dialog. False if the data is malformed (records before the fault are sent);
// true also when the dialog has no such data.
bool ExecuteDialogInit(HWND dialog, HINSTANCE instance, UINT templateId);
