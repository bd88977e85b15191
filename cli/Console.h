#pragma once
// Text for the user on the standard streams: UTF-8 on POSIX; on Windows
// UTF-16 straight to a console, so that Chinese reads right, or UTF-8 when
// redirected.

#include <string_view>

#include "framework/String.h"

void WriteStandardOutput(std::u16string_view text);
void WriteStandardError(std::u16string_view text);

// For tests of the command line run in the process: what is written to
// standard error is appended to capture instead (nullptr: to the stream).
void CaptureStandardError(CString* capture);

// name as it is printed in a message: a control character (a newline, a tab,
// an escape, DEL, U+0080 to U+009F) as \xHH, so that the message stays one
// line and the terminal shows what the name holds; everything else as it is.
CString Printable(std::u16string_view name);
