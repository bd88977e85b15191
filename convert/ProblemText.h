#pragma once
// The words for each problem, and the line that names its place:
// "FILE:LINE:COLUMN: what is wrong". The texts say what the conversion
// found; what a program adds for its own users (the options to reach for)
// it adds itself.

#include <span>
#include <string_view>

#include "convert/Problem.h"
#include "framework/String.h"

// The message of the plain format check.
inline constexpr std::u16string_view kFormatMessage = u"请选择正确格式的文件";

// How an input is named in problems; a binary input's places are offsets,
// written "FILE:+0xOFFSET".
struct InputName {
  CString name;
  bool binary = false;
  bool whole = false;  // the image made of the inputs: its problems have no line
};

// What is wrong, in words: "checksum mismatch (expected 3C)", or for a
// warning "warning: odd byte count ...". kFormatMessage for formatCheck.
// inputs name the other input of a byte already set ("by b.hex:3"); a byte
// set before in the same input is "by line 3".
CString DescribeProblem(const Problem& problem, std::span<const InputName> inputs = {});

// The problem as one line of a report, without a line end:
// "FILE:LINE: 请选择正确格式的文件" for the format check, otherwise
// "FILE:LINE:COLUMN: " (no column where the problem has none, no line for a
// problem of a whole input) and DescribeProblem. FILE is inputs[problem.input].
CString ProblemLine(std::span<const InputName> inputs, const Problem& problem);

// The same for a problem of the one text input named file.
CString ProblemLine(std::u16string_view file, const Problem& problem);
