#pragma once
// The runs of an image as the transforms see them: where each run's bytes
// are (in the image they came from, or in blocks the steps made) and whether
// an input set them or a fill range did. Steps change the list, not the
// bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/image/ByteImage.h"

struct ViewRun {
  std::uint64_t address = 0;
  const std::uint8_t* bytes = nullptr;
  size_t size = 0;
  bool filled = false;  // put there by a fill range, not by an input

  std::uint64_t End() const { return address + size; }
};

struct RunView {
  std::vector<ViewRun> runs;  // ascending, never overlapping
  bool changed = false;       // some step dropped or added bytes
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;  // bytes the steps made

  explicit RunView(const ByteImage& image) {
    image.ForEachRun([this](std::uint64_t address, const std::uint8_t* bytes, size_t size) {
      runs.push_back({address, bytes, size, false});
    });
  }

  std::uint8_t* NewBlock(size_t size) {
    blocks.push_back(std::make_unique<std::uint8_t[]>(size));
    return blocks.back().get();
  }
};

// Puts size bytes at address, above every byte image holds.
void AppendAscending(ByteImage& image, std::uint64_t address, const std::uint8_t* bytes, size_t size);
