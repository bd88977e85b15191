#pragma once
// Files dropped onto a window by a real X11 drag and drop: the X11 helper
// xdnd-drop (xdnd-drop.c), run by run-e2e.sh for the Drop group, performs
// each drop this process asks for by the XDND protocol, and Wine hands it to
// the window under that point as WM_DROPFILES, as it does for a file
// manager's drop.

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

enum class DropResult { finished, refused };

// Drops paths (Windows paths on drive Z:, in this order) onto the client
// point (x, y) of window, and returns once the drop has finished (the
// program has taken it as a posted message) or was refused. Throws
// CaseAborted when no helper runs or it fails.
DropResult DropFiles(HWND window, POINT clientPoint, const std::vector<std::wstring>& paths);

}  // namespace e2e
