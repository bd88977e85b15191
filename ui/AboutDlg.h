#pragma once
// The About box (template IDD_ABOUTBOX), opened from the system menu.

#include "framework/win32/Dialog.h"
#include "res/resource.h"

class CAboutDlg : public CDialog {
 public:
  enum { IDD = IDD_ABOUTBOX };
  CAboutDlg();

  DECLARE_MESSAGE_MAP()
};
