#include "convert/OutputPath.h"

CString OutputPath(const CString& inputPath, std::u16string_view suffix) {
  const size_t keep = inputPath.size() >= 4 ? inputPath.size() - 4 : 0;
  CString desPathTemp = inputPath.substr(0, keep);
  CString desPath = desPathTemp;
  desPath += suffix;
  return desPath;
}
