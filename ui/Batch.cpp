/*
 * Sends each path to the converter the choice names, and builds the text listing folders.
 */
#include "ui/Batch.h"

#include <string_view>

#include "framework/win32/MessageBox.h"
#include "ui/Converters.h"

namespace {

constexpr std::u16string_view kMethod1 = u"方法一";
constexpr std::u16string_view kMethod2 = u"方法二";
constexpr std::u16string_view kFinishedMessage = u"转换完成！";
constexpr std::u16string_view kFoldersMessage = u"文件夹不能转换：";

}  // namespace

void ConvertBatch(const CString& choice, const std::vector<CString>& paths) {
  for (const CString& fileName : paths) {
    if (choice == kMethod1) {
      ConvertMethod1(fileName);
    } else if (choice == kMethod2) {
      ConvertMethod2(fileName);
    }
  }
  // Also reached when choice matched neither method; an exception from a converter skips it.
  AfxMessageBox(CString(kFinishedMessage), MessageIcon::exclamation);
}

CString FoldersMessage(const std::vector<CString>& folders) {
  CString text(kFoldersMessage);
  for (const CString& folder : folders) {
    // The break comes before each path, so two folders give three lines and no trailing newline.
    text += u'\n';
    text += folder;
  }
  return text;
}
