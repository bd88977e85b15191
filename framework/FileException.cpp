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
  }
  return u"An unknown error occurred while accessing %1.";
}

CFileException::CFileException(Cause cause, CString fileName, long osError)
    : cause_(cause), fileName_(std::move(fileName)), osError_(osError),
      what_(Utf8FromUtf16(GetErrorMessage())) {}

CString CFileException::GetErrorMessage() const {
  const std::u16string_view pattern = MessageTemplate(cause_);
  const size_t at = pattern.find(u"%1");
  CString text(pattern.substr(0, at));
  text += fileName_;
  text += pattern.substr(at + 2);
  return text;
}
