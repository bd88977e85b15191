#pragma once
// The application object: prepares the common controls, runs the main dialog
// modally and ends the program when it closes.

#include "framework/win32/WinApp.h"

class CWexalApp : public CWinApp {
 public:
  CWexalApp();

  // Runs the whole program; returns FALSE, which ends it.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CWexalApp theApp;
