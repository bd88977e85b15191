#include "framework/FileException.h"

#include <utility>

std::u16string_view MessageTemplate(CFileException::Cause cause) {
  using Cause = CFileException::Cause;
  switch (cause) {
    case Cause::generic:
      return u"An unknown error occurred while accessing %1.";
    case Cause::diskFull:
      return u"Disk full while accessing %1.";
    case Cause::fileNotFound:
      return u"%1 was not found.";
    case Cause::accessDenied:
      return u"Access to %1 was denied.";
    case Cause::isDirectory:
      return u"%1 is a folder, not a file.";
    case Cause::sharingViolation:
      return u"%1 is in use by another program.";
    case Cause::pathTooLong:
      return u"The path %1 is too long.";
    case Cause::readOnlyDisk:
      return u"%1 cannot be written: the disk is read-only.";
    case Cause::outputIsInput:
      return u"%1 is the input file itself: it cannot be the output too.";
    case Cause::writeFailed:
      return u"%1: %2";
    case Cause::danglingLink:
      return u"%1: not writing through dangling link";
    case Cause::linkLoop:
      return u"%1: too many levels of links";
  }
  return u"An unknown error occurred while accessing %1.";
}

CFileException::CFileException(Cause cause, CString fileName, long osError, CString reason)
    : cause_(cause), fileName_(std::move(fileName)), osError_(osError), reason_(std::move(reason)),
      what_(Utf8FromUtf16(GetErrorMessage())) {}

CString CFileException::GetErrorMessage(std::u16string_view shownName) const {
  CString text;
  const std::u16string_view pattern = MessageTemplate(cause_);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u'1' || pattern[i + 1] == u'2')) {
      text += pattern[i + 1] == u'1' ? shownName : std::u16string_view(reason_);
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}
