# The Win32 part of the class library: application, dialogs, controls, the
# file dialog, painting and message boxes. Included by
# framework/CMakeLists.txt for Windows builds.
add_library(wexal_framework_win32 STATIC
  win32/CmdTarget.cpp
  win32/Wnd.cpp
  win32/DataExchange.cpp
  win32/DialogInit.cpp
  win32/DialogPlacement.cpp
  win32/Dialog.cpp
  win32/ComboBox.cpp
  win32/FileDialog.cpp
  win32/DroppedFiles.cpp
  win32/SelectionGuard.cpp
  win32/PaintDC.cpp
  win32/ResourceString.cpp
  win32/MessageBox.cpp
  win32/WinApp.cpp
)
target_link_libraries(wexal_framework_win32 PUBLIC wexal_framework comctl32 comdlg32 shell32 gdi32 user32 kernel32)

# The entry point, linked into the executable itself.
add_library(wexal_winmain OBJECT win32/AppMain.cpp)
target_link_libraries(wexal_winmain PUBLIC wexal_framework_win32)
