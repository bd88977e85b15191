#pragma once
// The check every fuzz target runs on its input: the converter, run on a real
// file with many buffer sizes, must give the same output and the same failing
// line whatever the sizes, and the same as the reference. A difference, or a
// file error, prints the case and aborts, so that the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>

#include "convert/Convert.h"

void CheckConversion(Method method, const std::uint8_t* data, size_t size);
