#pragma once
// A slow, plain reference of the two conversions, written straight from the
// rules on std::string, one whole line at a time. It shares no code with the
// converter it checks: the fuzz targets compare the two byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

struct ReferenceResult {
  std::string output;           // the bytes of the output file
  std::uint64_t failedLine = 0;  // the 1-based line that failed the format check, or 0
};

// Converts input (the bytes of an input file) with method 1 or 2.
ReferenceResult ReferenceConvert(int method, std::string_view input);
