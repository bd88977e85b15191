#include "convert/image/ByteImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

void ByteImage::Run::Reserve(ByteArena& arena, size_t room) {
  if (room <= capacity) return;
  std::uint8_t* const grown = arena.Allocate(room);
  if (size > 0) std::memcpy(grown, data, size);
  data = grown;
  capacity = static_cast<std::uint32_t>(room);
}

std::uint64_t ByteImage::Run::LineAt(size_t offset) const {
  const auto after = std::upper_bound(strides.begin(), strides.end(), offset,
                                      [](size_t at, const Stride& stride) { return at < stride.offset; });
  const Stride& stride = *std::prev(after);
  return stride.firstLine + (offset - stride.offset) / stride.recordBytes;
}

// Above every byte held: onto the end of the last run when it ends right
// here and has room, else as a run of its own; one that takes over from a
// full run is given all its room at once.
void ByteImage::Append(std::uint64_t address, const std::uint8_t* bytes, size_t size, std::uint64_t line) {
  const bool continues = last_ != nullptr && end_ == address;
  end_ = address + size;
  if (continues && last_->size + size <= kRunBytes) {
    last_->Append(arena_, bytes, size, line);
    return;
  }
  last_ = &runs_.emplace_hint(runs_.end(), address, Run{})->second;
  if (continues) last_->Reserve(arena_, kRunBytes);
  last_->Append(arena_, bytes, size, line);
}

// Among the runs: every byte already held is compared first; then the gaps
// between them become runs of their own.
std::optional<ByteImage::Conflict> ByteImage::PutAmongRuns(std::uint64_t address, const std::uint8_t* bytes,
                                                           size_t size, std::uint64_t line) {
  const std::uint64_t end = address + size;
  auto first = runs_.upper_bound(address);
  if (first != runs_.begin()) {
    const auto before = std::prev(first);
    if (before->first + before->second.size > address) first = before;
  }
  struct Gap {
    std::uint64_t from, to;
  };
  std::vector<Gap> gaps;
  std::uint64_t covered = address;  // everything below is held or a gap
  for (auto it = first; it != runs_.end() && it->first < end; ++it) {
    const auto& [start, run] = *it;
    const std::uint64_t runEnd = start + run.size;
    if (start > covered) gaps.push_back({covered, start});
    for (std::uint64_t at = std::max(start, address); at < std::min(runEnd, end); ++at) {
      const std::uint8_t held = run.data[static_cast<size_t>(at - start)];
      if (held != bytes[at - address]) {
        return Conflict{static_cast<size_t>(at - address), held, run.LineAt(static_cast<size_t>(at - start))};
      }
    }
    covered = std::max(covered, runEnd);
  }
  if (covered < end) gaps.push_back({covered, end});
  for (const Gap& gap : gaps) {
    Run& run = runs_.emplace(gap.from, Run{}).first->second;
    run.Append(arena_, bytes + (gap.from - address), static_cast<size_t>(gap.to - gap.from), line);
  }
  end_ = std::max(end_, end);
  last_ = &runs_.rbegin()->second;
  return std::nullopt;
}
