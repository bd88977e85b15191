#pragma once
// Text for the user on the standard streams: UTF-8 on POSIX; on Windows
// UTF-16 straight to a console, so that Chinese reads right, or UTF-8 when
// redirected.

#include <string_view>

void WriteStandardOutput(std::u16string_view text);
void WriteStandardError(std::u16string_view text);
