#pragma once
// The command line of wexal-convert.

#include <string_view>
#include <variant>
#include <vector>

#include "convert/Convert.h"
#include "framework/String.h"

inline constexpr std::u16string_view kVersion = u"1.0.0.1";
inline constexpr std::u16string_view kStandardStream = u"-";

extern const std::u16string_view kUsage;

struct ConvertRequest {
  Method method;
  std::vector<CString> files;  // kStandardStream alone: standard input to standard output
  ConvertOptions options = {};  // none set: the plain method
};
struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
  CString message;
};

using Request = std::variant<ConvertRequest, HelpRequest, VersionRequest, UsageError>;

// Reads the arguments after the program name.
Request ParseArguments(const std::vector<CString>& arguments);
