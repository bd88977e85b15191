#pragma once
// The check every fuzz target runs on its input: the converter, run on a real
// file with every combination of options, must give the model's output bytes
// and the model's problems, in order, and the same whatever its buffer sizes.
// A difference, or a file error, prints the case and aborts, so that the
// fuzzer keeps the input.

#include <cstddef>
#include <cstdint>

#include "convert/words/Convert.h"

void CheckConversion(Method method, const std::uint8_t* data, size_t size);
