#pragma once
// Numbers as the messages write them.

#include <cstdint>

#include "framework/String.h"

// n in decimal digits.
CString DecimalText(std::uint64_t n);

// "0x" and value's upper-case hex digits, at least digits of them.
CString HexText(std::uint64_t value, int digits);
