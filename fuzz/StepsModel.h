#pragma once
// A slow, plain model of the image steps (range, fill range, CRC, lanes,
// interleave), written straight from the rules on a std::map of bytes, one
// byte and one bit at a time. It shares no code with the converter's steps:
// the steps fuzz target compares the two.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/ModelMap.h"

using ModelBytes = ModelMap<std::uint64_t, std::uint8_t>;

struct ModelRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct ModelCrc {
  unsigned width = 32;
  std::uint32_t poly = 0;
  std::uint32_t init = 0;
  bool reflectIn = false;
  bool reflectOut = false;
  std::uint32_t xorOut = 0;
  std::uint64_t at = 0;
  std::optional<ModelRange> range;
  bool bigEndian = false;
};

struct StepsModelRequest {
  std::optional<ModelRange> range;
  std::optional<ModelRange> fillRange;
  std::optional<ModelCrc> crc;
  std::uint64_t offset = 0;  // the lowest address the image may hold; lanes count from it
  unsigned lanes = 1;
  unsigned laneBytes = 1;
  std::uint8_t fill = 0;
};

struct StepsModelResult {
  std::string refusal;  // empty, "crc over nothing", "crc on input bytes" or "outside"
  std::uint64_t refusalAddress = 0;
  std::uint32_t crcValue = 0;
  ModelRange crcOver;
  ModelBytes image;               // after the steps up to the CRC
  std::vector<ModelBytes> lanes;  // when lanes > 1
};

StepsModelResult StepsModelRun(const StepsModelRequest& request, ModelBytes bytes);
