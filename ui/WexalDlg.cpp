#include "ui/WexalDlg.h"

#include <memory>
#include <string_view>
#include <vector>

#include "framework/win32/DroppedFiles.h"
#include "framework/win32/FileDialog.h"
#include "framework/win32/MessageBox.h"
#include "framework/win32/PaintDC.h"
#include "framework/win32/ResourceString.h"
#include "framework/win32/WinApp.h"
#include "ui/AboutDlg.h"
#include "ui/Batch.h"

namespace {

constexpr std::u16string_view kChooseMethodMessage = u"请选择方法";
constexpr std::u16string_view kTooManyFilesMessage = u"选择的文件太多，请分批选择。";

// Room for the folder and all the names of a multiple selection.
constexpr DWORD kFileNameBufferSize = 4000;

static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX && IDM_ABOUTBOX < 0xF000,
              "a system command keeps its low four bits free and stays below SC_SIZE");

// Marks a batch as running for as long as the object lives.
class BatchRunning {
 public:
  explicit BatchRunning(bool& running) : running_(running) { running_ = true; }
  ~BatchRunning() { running_ = false; }
  BatchRunning(const BatchRunning&) = delete;
  BatchRunning& operator=(const BatchRunning&) = delete;

 private:
  bool& running_;
};

}  // namespace

CWexalDlg::CWexalDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

BEGIN_MESSAGE_MAP(CWexalDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDOK, &CWexalDlg::OnStart)
  ON_WM_DROPFILES()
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

  DragAcceptFiles(TRUE);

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

bool CWexalDlg::ReadMethod(CString& choice) {
  m_comboMethod.GetWindowText(choice);
  if (!choice.empty()) return true;
  AfxMessageBox(CString(kChooseMethodMessage), MessageIcon::exclamation);
  return false;
}

void CWexalDlg::OnStart() {
  const BatchRunning running(m_batchRunning);
  CString choice;
  if (!ReadMethod(choice)) return;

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
      std::vector<CString> paths;
      for (POSITION pos = cfDlg.GetStartPosition(); pos != nullptr;) paths.push_back(cfDlg.GetNextPathName(pos));
      ConvertBatch(choice, paths);
    } else if (cfDlg.SelectionDidNotFit()) {
      AfxMessageBox(CString(kTooManyFilesMessage), MessageIcon::exclamation);
    }
  } catch (...) {
    endRun();
    throw;
  }
  endRun();
}

// The flag covers the whole of a batch; a window the dialog owns (the About
// box too) disables it while open.
bool CWexalDlg::TakesDrops() const { return !m_batchRunning && IsWindowEnabled(); }

void CWexalDlg::OnDropFiles(HDROP hDropInfo) {
  const CDroppedFiles drop(hDropInfo);  // finished on every way out
  if (!TakesDrops()) return;
  const BatchRunning running(m_batchRunning);
  CString choice;
  if (!ReadMethod(choice)) return;

  std::vector<CString> files;
  std::vector<CString> folders;
  for (const CString& path : drop.GetPaths()) (IsFolder(path) ? folders : files).push_back(path);
  if (!folders.empty()) AfxMessageBox(FoldersMessage(folders), MessageIcon::exclamation);
  if (!files.empty()) ConvertBatch(choice, files);
}
