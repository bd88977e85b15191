#include "ui/Converters.h"

#include "convert/ProblemText.h"
#include "convert/words/Convert.h"
#include "framework/win32/MessageBox.h"

namespace {

// Shows each problem the conversion reports in a message box: without
// options that is the format check's "请选择正确格式的文件".
class MessageBoxProblemSink final : public ProblemSink {
 public:
  void Report(const Problem& problem) override { AfxMessageBox(DescribeProblem(problem)); }
};

void ConvertShowingProblems(Method method, const CString& path) {
  MessageBoxProblemSink messageBoxes;
  ConvertFile(method, ConvertOptions{}, path, messageBoxes);
}

}  // namespace

void ConvertMethod1(const CString& path) { ConvertShowingProblems(Method::wordImage, path); }

void ConvertMethod2(const CString& path) { ConvertShowingProblems(Method::wordRecords, path); }
