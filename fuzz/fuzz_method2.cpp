// Fuzz target: method 2 (word-addressed records) over arbitrary input bytes.

#include <cstddef>
#include <cstdint>

#include "Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  CheckConversion(Method::wordRecords, data, size);
  return 0;
}
