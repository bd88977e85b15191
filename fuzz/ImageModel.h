#pragma once
// A slow, plain model of wexal-convert --format, written straight from the
// rules on std::string and std::map, one whole line and one byte at a time.
// It shares no code with the converter (its own reading, checks, image and
// formats): the image fuzz target compares the two byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/StepsModel.h"

struct ImageModelRequest {
  enum class Format { vmem, mif, coe, lattice, bin, ihex, srec, quartusHex };
  Format format = Format::vmem;
  unsigned width = 16;  // bits: 8, 16, 32 or 64
  bool bigEndian = false;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> depth;  // words
  std::uint8_t fill = 0x00;
  bool overlapLater = false;  // a byte set again takes the later value
  unsigned recordBytes = 16;  // ihex, srec
  bool header = true;         // lattice
  // The steps between reading and writing, taken by StepsModel; a lane
  // count here (steps.lanes > 1) writes one output a lane, each with the
  // offset 0 and the depth of a lane.
  std::optional<StepsModelRequest> steps;
  bool interleave = false;  // the inputs are the lanes (steps.laneBytes each) of one image
  std::string crcName;      // of steps.crc, for its problems
  // The image's name, for its problems as a whole when its inputs are named
  // (merged or joined): "NAME: text", else "text".
  std::string name;
};

// The CRCs wexal-convert knows, from the public catalogue: the model's own
// table, named as --crc names them.
struct ImageModelCrcKind {
  const char* name;
  unsigned width;
  std::uint32_t poly, init;
  bool reflectIn, reflectOut;
  std::uint32_t xorOut;
};
extern const ImageModelCrcKind kImageModelCrcKinds[8];

// One input: records (Intel HEX or S-records), or with binaryAt a binary
// file placed there. With a name, every problem line starts with it.
struct ImageModelInput {
  std::string name;
  std::string bytes;
  std::optional<std::uint64_t> binaryAt;
};

struct ImageModelResult {
  // The problem that stops the file, as "LINE:COLUMN: text" (or "text" for
  // one of the whole file); empty when the image was written.
  std::string problem;
  std::string warnings;  // each "LINE: warning: text\n", before the problem if there is one
  std::string output;  // the image's bytes, when there is no problem
  std::vector<std::string> lanes;  // instead of output, with lanes: lane 0 first
  // The CRC placed: its value, over [crcOver.start, crcOver.end), at crcAt.
  std::optional<std::uint32_t> crc;
  ModelRange crcOver;
  std::uint64_t crcAt = 0;
  // The words a dense format writes (the words up to the last with data for
  // vmem, the bytes for ihex and srec; of all the lanes together): lets a
  // caller pass over images too large to fuzz quickly.
  std::uint64_t words = 0;
};

// The image of input (the bytes of an input file). Without rendering when
// the image would hold more than maxWords words (output then empty).
ImageModelResult ImageModelConvert(const ImageModelRequest& request, std::string_view input,
                                   std::uint64_t maxWords = UINT64_MAX);

// The one image of inputs, read in order.
ImageModelResult ImageModelConvert(const ImageModelRequest& request, const std::vector<ImageModelInput>& inputs,
                                   std::uint64_t maxWords = UINT64_MAX);
