#include "convert/OutputPath.h"

#include "convert/NumberText.h"

CString OutputPath(const CString& inputPath, std::u16string_view suffix) {
  const size_t keep = inputPath.size() >= 4 ? inputPath.size() - 4 : 0;
  CString desPathTemp = inputPath.substr(0, keep);
  CString desPath = desPathTemp;
  desPath += suffix;
  return desPath;
}

namespace {

bool EndsFolder(char16_t c) { return c == u'/' || c == u'\\'; }

// Where the extension of path's file name begins (its last ".", not the
// name's first character), or path's size when the name has none. Both "/"
// and "\\" end a folder name. Reads the name from its end, up to its last
// dot.
size_t ExtensionAt(const CString& path) {
  for (size_t at = path.size(); at > 0 && !EndsFolder(path[at - 1]); --at) {
    if (path[at - 1] != u'.') continue;
    const size_t dot = at - 1;
    return dot > 0 && !EndsFolder(path[dot - 1]) ? dot : path.size();
  }
  return path.size();
}

// path with "_" and number at at.
CString WithNumberAt(const CString& path, size_t at, unsigned number) {
  const CString digits = DecimalText(number);
  CString named;
  named.reserve(path.size() + 1 + digits.size());
  named.append(path, 0, at);
  named += u'_';
  named += digits;
  named.append(path, at);
  return named;
}

}  // namespace

CString WithExtension(const CString& inputPath, std::u16string_view extension) {
  CString desPath = inputPath.substr(0, ExtensionAt(inputPath));
  desPath += extension;
  return desPath;
}

CString WithLaneNumber(const CString& path, unsigned lane) { return WithNumberAt(path, ExtensionAt(path), lane); }

std::vector<CString> WithLaneNumbers(const CString& path, unsigned lanes) {
  const size_t at = ExtensionAt(path);
  std::vector<CString> named;
  named.reserve(lanes);
  for (unsigned lane = 0; lane < lanes; ++lane) named.push_back(WithNumberAt(path, at, lane));
  return named;
}
