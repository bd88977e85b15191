#pragma once
// A slow, plain model of the conversion, with every option, written straight
// from the rules on std::string, one whole line at a time. It shares no code
// with the converter it checks: the fuzz targets and the differential test
// compare the two, output bytes and reported problems alike.

#include <string>
#include <string_view>
#include <vector>

struct ModelRequest {
  int method = 1;  // 1: word image, 2: word-addressed records
  bool extended = false;
  bool strict = false;
  bool fixChecksums = false;  // method 2 only
  // Without extended: at the end, one warning a kind for the records whose
  // output is not the file's memory (as the command line asks).
  bool warnWhereNotMemory = false;
};

struct ModelResult {
  std::string output;  // the bytes of the output file
  // Each problem in the order found, as the command line prints it for the
  // file "in.hex" (UTF-8, no line end): "in.hex:LINE: 请选择正确格式的文件",
  // "in.hex:LINE:COLUMN: text" or "in.hex:LINE:COLUMN: warning: text".
  std::vector<std::string> problems;
  bool stopped = false;  // a problem stopped the file (exit status 1)
};

// The file name the problems carry.
inline constexpr std::string_view kModelFileName = "in.hex";

// Converts input, the bytes of an input file, as request says.
ModelResult ModelConvert(const ModelRequest& request, std::string_view input);
