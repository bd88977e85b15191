// Fuzz target: method 1 (word image) over arbitrary input bytes, with every
// combination of its options.

#include <cstddef>
#include <cstdint>

#include "fuzz/Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  CheckConversion(Method::wordImage, data, size);
  return 0;
}
