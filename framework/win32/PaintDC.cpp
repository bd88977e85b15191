#include "framework/win32/PaintDC.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_hDC(nullptr), m_ps{}, m_hWnd(pWnd->GetSafeHwnd()) {
  m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
