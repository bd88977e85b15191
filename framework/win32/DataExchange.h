#pragma once
// Data exchange between a dialog and its members (DoDataExchange).

#include "framework/win32/Wnd.h"

struct CDataExchange {
  BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
  CWnd* m_pDlgWnd;          // the dialog
};

// Binds control nIDC of the dialog to rControl.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
