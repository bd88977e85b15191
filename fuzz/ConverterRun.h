#pragma once
// The converter run on one real input file, seen in the model's terms: the
// output bytes, each problem as the command line words it for the file
// "in.hex", and whether the file stopped. What the fuzz targets and the
// differential unit test compare with ModelConvert.

#include <string>
#include <string_view>
#include <vector>

#include "convert/words/Convert.h"
#include "fuzz/Model.h"

// Converts the file at inputPath with ConvertFile, recording its problems,
// and reads its output file back. Throws CFileException, and
// std::runtime_error when there is no output file.
ModelResult RunConverter(Method method, const ConvertOptions& options, const CString& inputPath,
                         const BufferSizes& bufferSizes = {});

// The same conversion of input bytes held in memory (memory files at the
// text-file layer, no file system): what the fuzz targets run for most inputs.
ModelResult RunConverterInMemory(Method method, const ConvertOptions& options, std::string_view input,
                                 const BufferSizes& bufferSizes = {});

// Every combination of the options method takes: extended and strict for
// method 1 (4), and fixChecksums as well for method 2 (8), each with the
// warnings the command line asks for. The first is none of them.
std::vector<ConvertOptions> OptionCombinations(Method method);

// The model's request for the same conversion.
ModelRequest ModelRequestFor(Method method, const ConvertOptions& options);

// The conversion as the command line asks for it, "--method 2 --extended".
std::string DescribeRequest(Method method, const ConvertOptions& options);
