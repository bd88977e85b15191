#include "convert/image/ByteImage.h"

#include <algorithm>
#include <map>
#include <vector>

BytePlace ByteImage::Piece::PlaceOf(size_t offset) const {
  const unsigned unit = Unit();
  if (unit == 0) return {input, place + offset, 0};
  const size_t inRecord = offset % unit;
  return {input, place + offset / unit, static_cast<std::uint16_t>(column + 2 * inRecord)};
}

// A piece of its own: as much as the last block has room for, for a binary
// input or bytes from no input, which may go on in the next piece; a
// record's bytes all in one block.
void ByteImage::PutPiece(std::uint64_t address, const std::uint8_t* bytes, size_t size, const ByteSource& source) {
  if (address < drainedEnd_) throw ImageDrainAbandoned();
  const bool splits = source.byOffset || source.input == ByteSource::kNoInput;
  std::uint64_t place = source.place;  // of the piece's first byte
  while (size > 0) {
    if (drain_ != nullptr && arena_.RoomLeft() < (splits ? 1 : size)) DrainBefore(address);
    const size_t take = splits ? std::min(size, arena_.RoomLeft() > 0 ? arena_.RoomLeft() : arena_.Window()) : size;
    std::uint8_t* const room = arena_.Room(take);
    std::memcpy(room, bytes, take);
    const std::uint64_t position = arena_.Next();
    arena_.Take(take);
    if (address < end_) ordered_ = false;
    const auto unit = static_cast<std::uint32_t>(source.byOffset || source.input == ByteSource::kNoInput ? 0 : take);
    pieces_.push_back({address, position, place, static_cast<std::uint32_t>(take) | unit << Piece::kUnitShift,
                       source.input, source.column});
    last_ = &pieces_.back();
    lastEnd_ = address + take;
    end_ = std::max(end_, lastEnd_);
    next_ = {source.input, source.byOffset ? place + take : place + 1, source.column, source.byOffset};
    nextUnit_ = unit;
    if (source.byOffset) place += take;
    address += take;
    bytes += take;
    size -= take;
  }
}

// Before a put at address that finds the arena's window full: the pieces
// held go to the drain, and their memory takes the bytes that follow, while
// the image is in order and address keeps it so.
void ByteImage::DrainBefore(std::uint64_t address) {
  if (pieces_.empty()) return;
  // Out of order: the image holds the rest (above what was drained).
  if (!ordered_ || address < end_ || !drain_->Take(*this)) {
    drain_ = nullptr;
    return;
  }
  pieces_.clear();
  arena_.Recycle();
  last_ = nullptr;
  lastEnd_ = kNoContinuing;
  drainedEnd_ = end_;
}

// The pieces of one cluster (each overlapping the union of those before it
// in address order) settled into pieces that overlap no more: every byte
// held by the put that the rule keeps, pieces pointing into its storage.
struct ByteImage::Settling {
  const ByteArena& arena;
  OverlapRule rule;

  // An owned stretch of addresses: from its key to end, held by piece.
  struct Owned {
    std::uint64_t end;
    const Piece* piece;
  };

  // A conflict, and the arena position of its later byte: the order it was put in.
  struct Found {
    Conflict conflict;
    std::uint64_t order;
  };

  // The first conflict within cluster (by the order of the later put), or
  // none, and then the settled pieces in out.
  std::optional<Found> Settle(const std::vector<Piece>& cluster, std::vector<Piece>& out) const {
    // Refuse: the earliest put holds each byte, later ones compared to it.
    // Later: the latest put holds it, earlier ones only fill what is left.
    std::vector<const Piece*> order;
    order.reserve(cluster.size());
    for (const Piece& piece : cluster) order.push_back(&piece);
    std::sort(order.begin(), order.end(), [](const Piece* a, const Piece* b) { return a->position < b->position; });
    if (rule == OverlapRule::later) std::reverse(order.begin(), order.end());
    std::map<std::uint64_t, Owned> owned;
    for (const Piece* piece : order) {
      if (std::optional<Found> found = Take(*piece, owned)) return found;
    }
    for (const auto& [start, stretch] : owned) Keep(*stretch.piece, start, stretch.end, out);
    return std::nullopt;
  }

  // The part of piece from address start to end, its places kept: a part
  // that starts inside a record begins with a piece of that record's rest.
  static void Keep(const Piece& piece, std::uint64_t start, std::uint64_t end, std::vector<Piece>& out) {
    const auto skip = static_cast<size_t>(start - piece.address);
    const unsigned unit = piece.Unit();
    Piece part = piece;
    part.address = start;
    part.position = piece.position + skip;
    if (unit == 0) {
      part.place = piece.place + skip;
      part.sizeAndUnit = static_cast<std::uint32_t>(end - start);
      out.push_back(part);
      return;
    }
    part.place = piece.place + skip / unit;
    if (const size_t inRecord = skip % unit; inRecord != 0) {
      const auto head = static_cast<std::uint32_t>(std::min<std::uint64_t>(unit - inRecord, end - start));
      Piece rest = part;
      rest.sizeAndUnit = head | head << Piece::kUnitShift;
      rest.column = static_cast<std::uint16_t>(piece.column + 2 * inRecord);
      out.push_back(rest);
      part.address += head;
      part.position += head;
      part.place += 1;
    }
    if (part.address < end) {
      part.sizeAndUnit = static_cast<std::uint32_t>(end - part.address) | std::uint32_t{unit} << Piece::kUnitShift;
      out.push_back(part);
    }
  }

  // piece's bytes against those already owned (refuse: the first that
  // differs is the conflict), then the addresses no one owns become its.
  std::optional<Found> Take(const Piece& piece, std::map<std::uint64_t, Owned>& owned) const {
    const std::uint64_t end = piece.End();
    auto it = owned.upper_bound(piece.address);
    if (it != owned.begin() && std::prev(it)->second.end > piece.address) --it;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    std::uint64_t covered = piece.address;
    const std::uint8_t* const bytes = arena.At(piece.position);
    for (; it != owned.end() && it->first < end; ++it) {
      const std::uint64_t start = it->first;
      const Owned& stretch = it->second;
      if (start > covered) gaps.emplace_back(covered, start);
      if (rule == OverlapRule::refuse) {
        const std::uint8_t* const held = arena.At(stretch.piece->position);
        const std::uint64_t from = std::max(start, piece.address);
        const std::uint64_t to = std::min(stretch.end, end);
        for (std::uint64_t at = from; at < to; ++at) {
          const std::uint8_t value = held[at - stretch.piece->address];
          if (value != bytes[at - piece.address]) {
            const auto offset = static_cast<size_t>(at - piece.address);
            const Conflict conflict{at, value, piece.PlaceOf(offset),
                                    stretch.piece->PlaceOf(static_cast<size_t>(at - stretch.piece->address))};
            return Found{conflict, piece.position + offset};
          }
        }
      }
      covered = std::max(covered, stretch.end);
    }
    if (covered < end) gaps.emplace_back(covered, end);
    for (const auto& [from, to] : gaps) owned.emplace(from, Owned{to, &piece});
    return std::nullopt;
  }
};

// Into ascending order: by address, then in the order put. Pieces mostly
// come as a few ascending runs (an image's own, then the bytes a step puts
// into its holes): those are merged, each merge one pass, while the shorter
// of the two runs merged fits the merge's buffer of at most 2 MiB. Other
// pieces are sorted in place, with no memory beside them.
void ByteImage::SortPieces() {
  constexpr size_t kMergedRuns = 8;
  constexpr std::ptrdiff_t kMostBuffered = (std::ptrdiff_t{2} << 20) / std::ptrdiff_t{sizeof(Piece)};
  const auto before = [](const Piece& a, const Piece& b) {
    return a.address != b.address ? a.address < b.address : a.position < b.position;
  };
  size_t runs = 1;
  for (size_t i = 1; i < pieces_.size() && runs <= kMergedRuns; ++i) {
    if (before(pieces_[i], pieces_[i - 1])) ++runs;
  }
  if (runs > kMergedRuns) {
    std::sort(pieces_.begin(), pieces_.end(), before);
    return;
  }
  auto sortedEnd = std::is_sorted_until(pieces_.begin(), pieces_.end(), before);
  while (sortedEnd != pieces_.end()) {
    const auto runEnd = std::is_sorted_until(sortedEnd, pieces_.end(), before);
    if (std::min(sortedEnd - pieces_.begin(), runEnd - sortedEnd) > kMostBuffered) {
      std::sort(pieces_.begin(), pieces_.end(), before);
      return;
    }
    std::inplace_merge(pieces_.begin(), sortedEnd, runEnd, before);
    sortedEnd = runEnd;
  }
}

std::optional<ByteImage::Conflict> ByteImage::Finish(OverlapRule rule) {
  lastEnd_ = kNoContinuing;
  if (ordered_) return std::nullopt;
  SortPieces();
  // Clusters of overlapping pieces: only they need settling.
  bool overlaps = false;
  std::uint64_t reach = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (i > 0 && pieces_[i].address < reach) overlaps = true;
    reach = std::max(reach, pieces_[i].End());
  }
  if (!overlaps) {
    ordered_ = true;
    return std::nullopt;
  }
  const Settling settling{arena_, rule};
  std::optional<Conflict> first;
  std::uint64_t firstOrder = UINT64_MAX;  // the arena position of the later byte of first
  std::deque<Piece> settled;
  std::vector<Piece> cluster;
  std::vector<Piece> out;
  const auto settleCluster = [&] {
    out.clear();
    if (cluster.size() == 1) {
      out.push_back(cluster.front());
    } else if (std::optional<Settling::Found> found = settling.Settle(cluster, out)) {
      if (found->order < firstOrder) {
        firstOrder = found->order;
        first = found->conflict;
      }
    }
    if (!first) settled.insert(settled.end(), out.begin(), out.end());
    cluster.clear();
  };
  reach = 0;
  while (!pieces_.empty()) {
    const Piece piece = pieces_.front();
    pieces_.pop_front();
    if (!cluster.empty() && piece.address >= reach) settleCluster();
    cluster.push_back(piece);
    reach = std::max(reach, piece.End());
  }
  settleCluster();
  if (first) return first;
  pieces_ = std::move(settled);
  ordered_ = true;
  return std::nullopt;
}

void ByteImage::Crop(std::uint64_t start, std::uint64_t end) {
  lastEnd_ = kNoContinuing;
  last_ = nullptr;
  if (start >= end) pieces_.clear();
  while (!pieces_.empty() && (pieces_.front().End() <= start || pieces_.front().address >= end)) pieces_.pop_front();
  while (!pieces_.empty() && (pieces_.back().address >= end || pieces_.back().End() <= start)) pieces_.pop_back();
  if (!pieces_.empty() && pieces_.front().address < start) {
    // Cut inside a record: its rest, then the records after it.
    const Piece first = pieces_.front();
    pieces_.pop_front();
    std::vector<Piece> kept;
    Settling::Keep(first, start, std::min(first.End(), end), kept);
    pieces_.insert(pieces_.begin(), kept.begin(), kept.end());
  }
  if (!pieces_.empty() && pieces_.back().End() > end) {
    Piece& last = pieces_.back();
    last.sizeAndUnit = static_cast<std::uint32_t>(end - last.address) | std::uint32_t{last.Unit()} << Piece::kUnitShift;
  }
  end_ = pieces_.empty() ? 0 : pieces_.back().End();
}
