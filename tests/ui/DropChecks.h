#pragma once
// Files dropped onto the main dialog. The drop is delivered as Explorer's is
// seen by the program: a WM_DROPFILES posted to the dialog with a DROPFILES
// block in global memory (see MakeDrop), which the dialog must finish.

#include "Checks.h"

void DropCase(Checks& checks);
void DropWhileBusyCase(Checks& checks);
