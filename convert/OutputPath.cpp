#include "convert/OutputPath.h"

CString OutputPath(const CString& inputPath, std::u16string_view suffix) {
  const size_t keep = inputPath.size() >= 4 ? inputPath.size() - 4 : 0;
  CString desPathTemp = inputPath.substr(0, keep);
  CString desPath = desPathTemp;
  desPath += suffix;
  return desPath;
}

CString WithExtension(const CString& inputPath, std::u16string_view extension) {
  const size_t nameAt = inputPath.find_last_of(u"/\\") + 1;  // 0 when there is no folder
  const size_t dot = inputPath.rfind(u'.');
  const bool hasExtension = dot != CString::npos && dot > nameAt;
  CString desPath = inputPath.substr(0, hasExtension ? dot : inputPath.size());
  desPath += extension;
  return desPath;
}
