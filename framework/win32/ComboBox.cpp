#include "framework/win32/ComboBox.h"

#include <vector>

void CComboBox::GetLBText(int index, CString& text) const {
  text.clear();
  const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length == CB_ERR) return;
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  if (got != CB_ERR) text = FromWide(buffer.data(), static_cast<size_t>(got));
}
