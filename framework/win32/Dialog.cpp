#include "framework/win32/Dialog.h"

#include "framework/FileException.h"
#include "framework/win32/DialogInit.h"
#include "framework/win32/DialogPlacement.h"
#include "framework/win32/MessageBox.h"
#include "framework/win32/WinApp.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* pParentWnd)
    : m_templateId(templateId), m_pParentWnd(pParentWnd) {}

HWND CDialog::OwnerWindow() const {
  if (m_pParentWnd != nullptr) return m_pParentWnd->GetSafeHwnd();
  const HWND main = AfxGetMainWindowHandle();
  return main != GetSafeHwnd() ? main : nullptr;
}

INT_PTR CDialog::DoModal() {
  return ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_templateId), OwnerWindow(),
                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx{bSaveAndValidate, this};
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  ExecuteDialogInit(m_hWnd, AfxGetInstanceHandle(), m_templateId);
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  CDialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    dialog->m_hWnd = hwnd;
  } else {
    dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (dialog == nullptr) return FALSE;  // messages before WM_INITDIALOG
  const INT_PTR result = dialog->Dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    dialog->m_hWnd = nullptr;
  }
  return result;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_INITDIALOG:
        return HandleInitDialog();
      case WM_COMMAND:
        // Menus and accelerators (no control) count as notification 0.
        return RouteCommand(LOWORD(wParam), lParam != 0 ? HIWORD(wParam) : 0u) ? TRUE : FALSE;
      case WM_HELP:
        RouteCommand(ID_HELP, 0);
        return TRUE;
      default: {
        const MessageMapEntry* entry = FindMessageEntry(GetMessageMap(), message, 0, 0);
        return entry != nullptr ? CallHandler(entry->handler, wParam, lParam) : FALSE;
      }
    }
  } catch (const CFileException& error) {
    AfxMessageBox(error.GetErrorMessage(), MessageIcon::stop);
    return TRUE;
  }
}

INT_PTR CDialog::HandleInitDialog() {
  RECT before{};
  ::GetWindowRect(m_hWnd, &before);
  const BOOL result = OnInitDialog();
  RECT after{};
  ::GetWindowRect(m_hWnd, &after);
  const bool moved = before.left != after.left || before.top != after.top;
  if (!moved && TemplateWantsCentring(AfxGetInstanceHandle(), m_templateId)) CentreWindow(m_hWnd);
  return result;
}

bool CDialog::RouteCommand(UINT id, UINT code) {
  if (OnCmdMsg(id, code)) return true;
  CWinApp* app = AfxGetApp();
  return id < 0xF000 && app != nullptr && app->OnCmdMsg(id, code);
}

INT_PTR CDialog::CallHandler(const MessageHandler& handler, WPARAM wParam, LPARAM lParam) {
  const bool outer = BeginMessage();
  INT_PTR result = TRUE;
  try {
    switch (handler.GetKind()) {
      case MessageHandler::Kind::voidVoid:
        (this->*handler.AsVoidVoid())();
        break;
      case MessageHandler::Kind::voidUintLparam:
        (this->*handler.AsVoidUintLparam())(static_cast<UINT>(wParam), lParam);
        break;
      case MessageHandler::Kind::cursorVoid:
        result = reinterpret_cast<INT_PTR>((this->*handler.AsCursorVoid())());
        break;
      case MessageHandler::Kind::voidHdrop:
        (this->*handler.AsVoidHdrop())(reinterpret_cast<HDROP>(wParam));
        break;
      case MessageHandler::Kind::none:
        result = FALSE;
        break;
    }
  } catch (...) {
    EndMessage(outer);
    throw;
  }
  const bool defaultRequested = EndMessage(outer);
  return defaultRequested ? FALSE : result;
}
