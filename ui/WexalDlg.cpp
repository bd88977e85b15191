#include "ui/WexalDlg.h"

#include <memory>
#include <string_view>

#include "framework/win32/FileDialog.h"
#include "framework/win32/MessageBox.h"
#include "framework/win32/PaintDC.h"
#include "framework/win32/ResourceString.h"
#include "framework/win32/WinApp.h"
#include "ui/AboutDlg.h"
#include "ui/Converters.h"

namespace {

constexpr std::u16string_view kMethod1 = u"方法一";
constexpr std::u16string_view kMethod2 = u"方法二";
constexpr std::u16string_view kChooseMethodMessage = u"请选择方法";
constexpr std::u16string_view kFinishedMessage = u"转换完成！";
constexpr std::u16string_view kTooManyFilesMessage = u"选择的文件太多，请分批选择。";

// Room for the folder and all the names of a multiple selection.
constexpr DWORD kFileNameBufferSize = 4000;

static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX && IDM_ABOUTBOX < 0xF000,
              "a system command keeps its low four bits free and stays below SC_SIZE");

}  // namespace

CWexalDlg::CWexalDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

BEGIN_MESSAGE_MAP(CWexalDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDOK, &CWexalDlg::OnStart)
END_MESSAGE_MAP()

void CWexalDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMBO_METHOD, m_comboMethod);
}

BOOL CWexalDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  HMENU sysMenu = GetSystemMenu(FALSE);
  if (sysMenu != nullptr) {
    CString strAboutMenu;
    LoadResourceString(IDS_ABOUTBOX, strAboutMenu);
    if (!strAboutMenu.empty()) {
      ::AppendMenuW(sysMenu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuW(sysMenu, MF_STRING, IDM_ABOUTBOX, Wide(strAboutMenu));
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  return TRUE;
}

void CWexalDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CWexalDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;

    dc.DrawIcon(x, y, m_hIcon);
  } else {
    CDialog::OnPaint();
  }
}

HCURSOR CWexalDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CWexalDlg::OnStart() {
  CString choice;
  m_comboMethod.GetWindowText(choice);
  if (choice.empty()) {
    AfxMessageBox(CString(kChooseMethodMessage), MessageIcon::exclamation);
    return;
  }

  CFileDialog cfDlg(TRUE, u"txt", nullptr, OFN_ALLOWMULTISELECT, u"*.txt||");
  auto fileNameBuffer = std::make_unique<wchar_t[]>(kFileNameBufferSize);  // all NUL: no initial name
  cfDlg.m_ofn.lpstrFile = fileNameBuffer.get();
  cfDlg.m_ofn.nMaxFile = kFileNameBufferSize;

  // The file dialog may change the current directory while the user browses;
  // it is set back on every way out. A directory too long for szPath cannot
  // be saved, and is then left as the dialog leaves it.
  wchar_t szPath[MAX_PATH];
  const DWORD pathLength = ::GetCurrentDirectoryW(MAX_PATH, szPath);
  const bool pathSaved = pathLength > 0 && pathLength < MAX_PATH;
  const auto endRun = [&] {
    cfDlg.m_ofn.lpstrFile = nullptr;
    cfDlg.m_ofn.nMaxFile = 0;
    fileNameBuffer.reset();
    if (pathSaved) ::SetCurrentDirectoryW(szPath);
  };

  try {
    if (cfDlg.DoModal() == IDOK) {
      POSITION pos = cfDlg.GetStartPosition();
      while (pos != nullptr) {
        const CString fileName = cfDlg.GetNextPathName(pos);
        if (choice == kMethod1) {
          ConvertMethod1(fileName);
        } else if (choice == kMethod2) {
          ConvertMethod2(fileName);
        }
      }
      AfxMessageBox(CString(kFinishedMessage), MessageIcon::exclamation);
    } else if (cfDlg.SelectionDidNotFit()) {
      AfxMessageBox(CString(kTooManyFilesMessage), MessageIcon::exclamation);
    }
  } catch (...) {
    endRun();
    throw;
  }
  endRun();
}
