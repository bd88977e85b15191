#pragma once
// Dialog units of one of an executable's dialog templates, in pixels.
// MapDialogRect does not work on another process's dialog, so the same
// template (same font) is created here, hidden, and asked instead.

#include <windows.h>

#include <string>

namespace e2e {

class DialogUnits {
 public:
  // Throws CaseAborted when the template cannot be had or created.
  DialogUnits(const std::wstring& exe, int templateId);
  DialogUnits(const DialogUnits&) = delete;
  DialogUnits& operator=(const DialogUnits&) = delete;
  ~DialogUnits();

  // The pixel rectangle of x, y, cx, cy in dialog units.
  RECT Map(int x, int y, int cx, int cy) const;

 private:
  HWND dialog_ = nullptr;
};

}  // namespace e2e
