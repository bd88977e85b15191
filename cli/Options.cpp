#include "cli/Options.h"

#include <algorithm>
#include <optional>

const std::u16string_view kUsage =
    u"Usage: wexal-convert --method 1|2 [OPTION]... FILE...\n"
    u"       wexal-convert --method 1|2 [OPTION]... -\n"
    u"Converts Intel HEX files into 16-bit word-addressed forms, each output beside\n"
    u"its input: FILE less its last four characters, plus _converted.txt (method 1,\n"
    u"word image) or _converted2.txt (method 2, word-addressed records).\n"
    u"  -m, --method N     1 or 2\n"
    u"  -                  read standard input, write standard output\n"
    u"  --extended         honour extended address records: 02 (segment, value x 16)\n"
    u"                     and 04 (linear, value x 65536) set the base of the data\n"
    u"                     records that follow; 02 to 05 write no line. After a 02\n"
    u"                     record an offset wraps inside its 64 KiB segment: a record\n"
    u"                     past FFFF is written in two pieces. Method 1 writes word\n"
    u"                     addresses of 4 or more digits, and an odd last byte as a\n"
    u"                     word of its own with a warning; method 2 writes the low 16\n"
    u"                     bits and an 04 record with the high 16 bits before the\n"
    u"                     first data record and whenever they change. Data at an odd\n"
    u"                     byte address stops the file (exit status 1).\n"
    u"                       wexal-convert -m 1 --extended firmware.hex\n"
    u"  --strict           verify every record first (hex digits, length, checksum,\n"
    u"                     type, the address 0000 of 02 to 05, an end-of-file record);\n"
    u"                     the first bad one stops the file with\n"
    u"                     FILE:LINE:COLUMN: what is wrong (exit status 1).\n"
    u"                       wexal-convert -m 2 --strict firmware.hex\n"
    u"  --fix-checksums    method 2: give every record written a valid checksum.\n"
    u"                       wexal-convert -m 2 --extended --fix-checksums firmware.hex\n"
    u"  --help             show this text\n"
    u"  --version          show the version\n"
    u"Exit status: 0 all converted (warnings are printed, FILE:LINE:COLUMN: warning:),\n"
    u"1 a file failed the format check (or, with the options, stopped on a problem),\n"
    u"2 a file error ended the batch, 64 usage error.\n";

namespace {

std::optional<Method> ParseMethod(std::u16string_view text) {
  if (text == u"1") return Method::wordImage;
  if (text == u"2") return Method::wordRecords;
  return std::nullopt;
}

UsageError Error(std::u16string_view what, std::u16string_view argument = {}) {
  CString message(what);
  message += argument;
  return {message};
}

}  // namespace

Request ParseArguments(const std::vector<CString>& arguments) {
  std::optional<Method> method;
  std::vector<CString> files;
  ConvertOptions options;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string_view argument = arguments[i];
    if (optionsEnded || argument == kStandardStream || !argument.starts_with(u"-")) {
      files.emplace_back(argument);
      continue;
    }
    std::u16string_view value;
    bool hasValue = false;
    if (argument == u"--") {
      optionsEnded = true;
      continue;
    } else if (argument == u"--help" || argument == u"-h") {
      return HelpRequest{};
    } else if (argument == u"--version") {
      return VersionRequest{};
    } else if (argument == u"--extended") {
      options.extended = true;
      continue;
    } else if (argument == u"--strict") {
      options.strict = true;
      continue;
    } else if (argument == u"--fix-checksums") {
      options.fixChecksums = true;
      continue;
    } else if (argument == u"--method" || argument == u"-m") {
      if (i + 1 == arguments.size()) return Error(u"missing method after ", argument);
      value = arguments[++i];
      hasValue = true;
    } else if (argument.starts_with(u"--method=")) {
      value = argument.substr(9);
      hasValue = true;
    } else if (argument.starts_with(u"-m")) {
      value = argument.substr(2);
      hasValue = true;
    }
    if (!hasValue) return Error(u"unknown option ", argument);
    method = ParseMethod(value);
    if (!method) return Error(u"the method must be 1 or 2, not ", value);
  }
  if (!method) return Error(u"no method given");
  if (files.empty()) return Error(u"no file given");
  if (options.fixChecksums && *method != Method::wordRecords) return Error(u"--fix-checksums needs --method 2");
  const bool usesStandardStream = std::find(files.begin(), files.end(), kStandardStream) != files.end();
  if (usesStandardStream && files.size() > 1) return Error(u"- must be the only file");
  return ConvertRequest{*method, std::move(files), options};
}
