/*
 * Completes a problem's text with a hint at the command-line option that helps, which the
 * conversion's own words leave out. Both overloads share one table of hints.
 */
#include "cli/ProblemLines.h"

namespace {

// What the command line adds to the conversion's words for a problem.
std::u16string_view OptionHint(ProblemKind kind) {
  switch (kind) {
    // Each hint brings its own leading "; " or space, because it is appended with nothing between.
    case ProblemKind::oddAddress: return u"; --format writes memory images of any alignment";
    case ProblemKind::imageTooLarge: return u" without --depth";
    case ProblemKind::addressRecordAsData: return u"; --extended reads them as addresses";
    case ProblemKind::addressRecordSwapped: return u"; --extended turns them into word addresses";
    case ProblemKind::droppedOddByte: return u"; --extended writes it as a word of its own";
    case ProblemKind::plainOddAddress: return u"; --format writes memory images of any alignment";
    // An empty hint leaves the line as ProblemLine made it.
    default: return {};
  }
}

}  // namespace

CString CommandLineProblem(std::span<const InputName> inputs, const Problem& problem) {
  return ProblemLine(inputs, problem) + CString(OptionHint(problem.kind));
}

CString CommandLineProblem(std::u16string_view file, const Problem& problem) {
  return ProblemLine(file, problem) + CString(OptionHint(problem.kind));
}
