#pragma once
// The numbers of the command line.

#include <cstdint>
#include <optional>
#include <string_view>

// A number in decimal, or in hex after 0x or 0X; none for anything else,
// or a number above 2^64 - 1.
std::optional<std::uint64_t> ParseNumber(std::u16string_view text);

#include "convert/NumberText.h"
