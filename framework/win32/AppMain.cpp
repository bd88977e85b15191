// The program's entry point. Linked into the executable itself (not taken
// from a library), so that the C run-time's start-up code finds it.

#include "framework/win32/WinApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return AfxWinMain(instance); }
