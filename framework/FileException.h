#pragma once
// The file error: what went wrong with which file. Raised by the text-file
// class and the operating-system layer below it, and by nothing else.

#include <exception>
#include <string>

#include "framework/String.h"

class CFileException : public std::exception {
 public:
  enum class Cause {
    generic,           // a read failed, or anything not listed below
    diskFull,          // a write, or the close that writes the last buffered output, failed
    fileNotFound,      // the file or its folder does not exist
    accessDenied,      // no permission to open the file
    isDirectory,       // the path names a folder
    sharingViolation,  // another program holds the file open
    pathTooLong,       // the path is longer than the system allows
    readOnlyDisk,      // the file would be written on a read-only disk
    outputIsInput,     // the output named is the input file itself
    writeFailed,       // a write failed for a reason other than a full disk; the reason says which
    danglingLink,      // the output is a link to nothing
    linkLoop,          // the path goes through too many levels of links
  };

  // fileName: the full path as the caller named the file. osError: the
  // system's own error code, for diagnosis only (0 if none). reason: the
  // system's words for the error, shown for writeFailed.
  CFileException(Cause cause, CString fileName, long osError = 0, CString reason = {});

  Cause GetCause() const { return cause_; }
  const CString& GetFileName() const { return fileName_; }
  long GetOsError() const { return osError_; }

  // The message shown to the user: the cause's text with %1 replaced by the
  // path (or by shownName, the path as the caller prints it) and %2 by the reason.
  CString GetErrorMessage() const { return GetErrorMessage(fileName_); }
  CString GetErrorMessage(std::u16string_view shownName) const;

  // The same message in UTF-8.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Cause cause_;
  CString fileName_;
  long osError_;
  CString reason_;
  std::string what_;
};

// The message template of a cause, with %1 standing for the path and %2 for
// the system's reason.
std::u16string_view MessageTemplate(CFileException::Cause cause);
