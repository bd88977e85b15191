#pragma once
// The command line of wexal-convert.

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "convert/words/Convert.h"
#include "cli/TransformOptions.h"
#include "convert/Endpoint.h"
#include "convert/image/ConvertImage.h"
#include "framework/String.h"
#include "WexalVersion.h"

inline constexpr std::u16string_view kVersion = u"" WEXAL_VERSION;

extern const std::u16string_view kUsage;

struct ConvertRequest {
  Method method;
  std::vector<CString> files;  // kStandardStream alone: standard input to standard output
  ConvertOptions options = {};  // none set: the plain method
};
// --format: a memory image of each input, or with merge one of them all.
struct ImageRequest {
  ImageOptions options;
  std::vector<ImageInput> inputs;  // in command-line order; kStandardStream at most once
  bool merge = false;              // all inputs into one image, at output
  std::optional<CString> output;   // -o, for the one input or the merge; kStandardStream: standard output
};
struct HelpRequest {};
struct VersionRequest {};
struct UsageError {
  CString message;
};

using Request = std::variant<ConvertRequest, ImageRequest, HelpRequest, VersionRequest, UsageError>;

// Reads the arguments after the program name.
Request ParseArguments(const std::vector<CString>& arguments);
