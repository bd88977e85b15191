#pragma once
// A modal dialog built from a numbered dialog template.
//
// Messages reach the dialog's members through its message map (CmdTarget.h).
// A WM_COMMAND that the dialog's map does not handle goes on to the
// application object's map; WM_HELP (F1) arrives as the command ID_HELP.
// A CFileException that leaves a handler is caught here, after the handler
// has been left, and shown with a stop icon; the dialog stays open.
//
// The base map sends IDOK to OnOK and IDCANCEL (Esc, the close box, Close in
// the system menu) to OnCancel.

#include "framework/win32/DataExchange.h"
#include "framework/win32/Wnd.h"

inline constexpr UINT ID_HELP = 0xE146;

class CDialog : public CWnd {
 public:
  // templateId: the dialog template's number. pParentWnd: the owner; nullptr
  // for the default, the application's main window (none for the main window
  // itself).
  explicit CDialog(UINT templateId, CWnd* pParentWnd = nullptr);

  // Creates the dialog and runs it until EndDialog; returns EndDialog's
  // result, or -1 if the dialog could not be created.
  virtual INT_PTR DoModal();

  // Ends the modal dialog with result, once the current message is handled.
  void EndDialog(int result);

  // Runs DoDataExchange in the given direction.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Called once the controls exist: fills them with the template's initial
  // data (DialogInit.h) and exchanges data towards the controls. TRUE: the
  // focus goes to the first control in tab order.
  virtual BOOL OnInitDialog();

  UINT GetTemplateId() const { return m_templateId; }

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);

  // Exchanges data from the controls and ends the dialog with IDOK.
  virtual void OnOK();
  // Ends the dialog with IDCANCEL.
  virtual void OnCancel();

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleInitDialog();
  bool RouteCommand(UINT id, UINT code);
  INT_PTR CallHandler(const MessageHandler& handler, WPARAM wParam, LPARAM lParam);
  HWND OwnerWindow() const;

  UINT m_templateId;
  CWnd* m_pParentWnd;
};
