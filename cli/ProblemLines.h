#pragma once
// A problem as wexal-convert prints it: the conversion's line for it
// (ProblemLine) and, where an option is the way out, that option.

#include <span>

#include "convert/Problem.h"
#include "convert/ProblemText.h"
#include "framework/String.h"

CString CommandLineProblem(std::span<const InputName> inputs, const Problem& problem);

// For the one text input named file.
CString CommandLineProblem(std::u16string_view file, const Problem& problem);
