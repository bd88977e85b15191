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

CString WithLaneNumber(const CString& path, unsigned lane) {
  const size_t nameAt = path.find_last_of(u"/\\") + 1;
  const size_t dot = path.rfind(u'.');
  const size_t at = dot != CString::npos && dot > nameAt ? dot : path.size();
  CString number;
  do {
    number.insert(number.begin(), static_cast<char16_t>(u'0' + lane % 10));
    lane /= 10;
  } while (lane != 0);
  return path.substr(0, at) + u"_" + number + path.substr(at);
}
