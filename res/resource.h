// Resource identifiers of Wexal.exe, shared by the resource script and the
// program. Plain #defines only: the resource compiler reads this file too.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_WEXAL_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_COMBO_METHOD 1002

// The system-menu command of the About entry: system commands keep their low
// four bits free, and stay below 0xF000 (SC_SIZE and up).
#define IDM_ABOUTBOX 0x0010
