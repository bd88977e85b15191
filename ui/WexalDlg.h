#pragma once
// The main dialog (template IDD_WEXAL_DIALOG): the method combo box, Start
// and Exit. Start converts the files the user selects with the chosen method,
// and so does a drop of files onto the dialog; Exit, Esc and the close box
// end the dialog.

#include "framework/win32/ComboBox.h"
#include "framework/win32/Dialog.h"
#include "res/resource.h"

class CWexalDlg : public CDialog {
 public:
  enum { IDD = IDD_WEXAL_DIALOG };

  explicit CWexalDlg(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  // Adds the About entry to the system menu and sets the window's icons.
  BOOL OnInitDialog() override;

  // A system-menu command: the About entry opens the About box.
  void OnSysCommand(UINT nID, LPARAM lParam);

  // Draws the icon while the window is minimised.
  void OnPaint();

  // The cursor shown while the minimised window is dragged.
  HCURSOR OnQueryDragIcon();

  // The Start button (or Enter): converts the selected files one by one with
  // the method named in the combo box, then reports completion. A selection
  // too long for the file-name buffer converts nothing and asks for smaller
  // batches. A file error ends the batch and passes out, after the current
  // directory is restored.
  void OnStart();

  // Files dropped onto the dialog: converted as if selected in Start's file
  // dialog, in the order given. Dropped folders are not converted: one
  // message lists them first. Ignored while a batch runs or a window the
  // dialog owns (message box, file dialog, About box) is open.
  void OnDropFiles(HDROP hDropInfo);

  HICON m_hIcon;
  CComboBox m_comboMethod;

 private:
  // The combo box's text into choice; when it is empty, asks for a method
  // and returns false.
  bool ReadMethod(CString& choice);

  // Whether a drop now starts a batch.
  bool TakesDrops() const;

  bool m_batchRunning = false;

  DECLARE_MESSAGE_MAP()
};
