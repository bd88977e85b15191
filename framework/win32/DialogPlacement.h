#pragma once
// Where a dialog appears. A template that places its dialog at 0, 0 and asks
// for no placement of its own (DS_CENTER, DS_CENTERMOUSE, DS_ABSALIGN) gets
// its dialog centred: over its owner if it has one, else on the screen.

#include "framework/win32/Win32.h"

// True if dialog template templateId of instance places its dialog at 0, 0
// with none of the placement styles above.
bool TemplateWantsCentring(HINSTANCE instance, UINT templateId);

// Centres window over its owner (if it has a visible, not minimised one) or
// else on the work area of its monitor, keeping it inside that work area.
void CentreWindow(HWND window);
