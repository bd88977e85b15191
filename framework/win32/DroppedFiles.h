#pragma once
// Files dropped onto a window (WM_DROPFILES): the paths in the order given,
// each as long as it is. The drop is finished (DragFinish) when the object
// goes, on every way out of the handler, whether the paths were read or not.

#include <vector>

#include "framework/win32/Win32.h"

class CDroppedFiles {
 public:
  explicit CDroppedFiles(HDROP hDrop) : m_hDrop(hDrop) {}
  ~CDroppedFiles();
  CDroppedFiles(const CDroppedFiles&) = delete;
  CDroppedFiles& operator=(const CDroppedFiles&) = delete;

  // Every dropped path, files and folders alike.
  std::vector<CString> GetPaths() const;

 private:
  HDROP m_hDrop;
};

// Whether path names an existing folder.
bool IsFolder(const CString& path);
