#pragma once
// For a fuzz target whose inputs make images: the blocks the images give
// back are kept for the next input's, as many as can be (an input of many
// merged files or lanes gives back a block for each). A fresh one costs a
// mapping, a fault and a clearing for each page touched, and an unmapping,
// more than converting a small input. A kept block holds what its last image
// left, not zeros, which the converter never reads. Included by the target's
// one source file.

#include "framework/PageBlock.h"

const PageBlockReuse keptBlocks(PageBlockReuse::kMostKept);
