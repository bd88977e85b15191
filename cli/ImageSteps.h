#pragma once
// --format with image steps (a range, a fill range, a CRC, lanes, or lanes
// joined): the inputs read in full into one image, the steps taken in their
// order (convert/image/Transforms.h), then each output written.

#include <vector>

#include "cli/Options.h"
#include "framework/String.h"

// True when request asks for a step between reading and writing.
bool HasImageSteps(const ImageRequest& request);

// Converts inputs (one file or standard input, or with --interleave the
// lanes' files) with the steps of request. Problems and the CRC's line go
// to standard error; false after a problem, and then nothing is written.
// Throws CFileException, after which no output has taken its file's place.
bool ConvertWithSteps(const ImageRequest& request, const std::vector<CString>& inputs);
