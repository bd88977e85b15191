#pragma once
// The options of the image steps between reading and writing: --range,
// --fill-range, --crc and its companions, --lanes, --lane-bytes,
// --interleave. Their values are taken one by one, then checked against each
// other and the image options once all are read.

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/image/ImageLayout.h"
#include "convert/image/Transforms.h"
#include "framework/String.h"

struct TransformArguments {
  std::optional<AddressRange> range;
  std::optional<AddressRange> fillRange;
  const CrcKind* crc = nullptr;
  std::optional<std::uint64_t> crcAt;
  std::optional<AddressRange> crcRange;
  bool crcBigEndian = false;
  unsigned lanes = 0;       // 0: not given
  unsigned laneBytes = 0;   // 0: not given
  unsigned interleave = 0;  // 0: not given
  std::u16string_view firstCrcCompanion;  // --crc-at, --crc-range or --crc-big-endian, the first given
};

// True when name is one of these options (a flag or one with a value).
bool IsTransformFlag(std::u16string_view name);
bool IsTransformValueOption(std::u16string_view name);

// Notes a flag.
void TakeTransformFlag(std::u16string_view name, TransformArguments& parsed);

// Takes the value of one option with a value; the message of a usage error
// when it is not one.
std::optional<CString> TakeTransformValue(std::u16string_view name, std::u16string_view value,
                                          TransformArguments& parsed);

// The rules between these options and the image's: the request, or the
// message of a usage error. files is the number of inputs; toStandardOutput
// says whether -o is -; namedOutput whether an -o is given at all.
struct TransformContext {
  ImageLayout layout;
  bool dense = false;
  size_t files = 0;
  bool namedOutput = false;
  bool toStandardOutput = false;
  bool fromStandardInput = false;
};
std::optional<CString> CheckTransforms(const TransformArguments& parsed, const TransformContext& context,
                                       ImageSteps& request);

