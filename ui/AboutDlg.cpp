/*
 * Hands its template to CDialog and handles no messages itself.
 */
#include "ui/AboutDlg.h"

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()
