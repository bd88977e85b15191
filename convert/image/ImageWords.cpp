/*
 * Cuts the byte runs of an image into words and hands them to a WordSink in ascending order.
 * TakeRun sends whole words to TakeWholeWords and collects part words in a pending word, which the
 * next run may add to. Both then gather in a piece buffer, in the sink's byte order, except that
 * an asHeld sink gets whole words straight from the run. Runs have to come in ascending address
 * order, and Finish last, since the final pending word and piece wait in the stream until then.
 */
#include "convert/image/ImageWords.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies count words of kBytes bytes each from memory order (lowest
// address first) at from to their most significant byte first at to: as
// they are for big-endian words, reversed for little-endian ones.
template <unsigned kBytes, bool kBigEndian>
void ArrangeWordsOf(const std::uint8_t* from, size_t count, std::uint8_t* to) {
  if constexpr (kBigEndian || kBytes == 1) {
    std::memcpy(to, from, count * kBytes);
  } else {
    for (size_t i = 0; i < count; ++i, from += kBytes, to += kBytes) {
      for (unsigned k = 0; k < kBytes; ++k) to[k] = from[kBytes - 1 - k];
    }
  }
}

using ArrangeFunction = void (*)(const std::uint8_t*, size_t, std::uint8_t*);

// asHeld: a copy, the bytes as they are.
ArrangeFunction ArrangeFor(const ImageLayout& layout, bool asHeld = false) {
  const bool bigEndian = layout.bigEndian || asHeld;
  switch (layout.wordBytes) {
    case 1: return ArrangeWordsOf<1, false>;
    case 2: return bigEndian ? ArrangeWordsOf<2, true> : ArrangeWordsOf<2, false>;
    case 4: return bigEndian ? ArrangeWordsOf<4, true> : ArrangeWordsOf<4, false>;
    default: return bigEndian ? ArrangeWordsOf<8, true> : ArrangeWordsOf<8, false>;
  }
}

}  // namespace

// asHeld_ is declared before arrange_, so it is already set when ArrangeFor reads it. The sink is
// asked for its order just once, here.
WordStream::WordStream(const ImageLayout& layout, WordSink& sink, bool dense)
    : wordBytes_(layout.wordBytes), offset_(layout.offset), fill_(layout.fill),
      asHeld_(sink.Order() == WordSink::ByteOrder::asHeld), arrange_(ArrangeFor(layout, asHeld_)), sink_(sink),
      dense_(dense) {}

void WordStream::TakeRun(std::uint64_t start, const std::uint8_t* bytes, size_t size) {
  // start must not be below offset_, or the unsigned difference wraps.
  std::uint64_t at = start - offset_;  // relative to word 0
  size_t i = 0;
  while (i < size) {
    const std::uint64_t word = at / wordBytes_;
    const auto within = static_cast<size_t>(at % wordBytes_);
    // With 2-byte words, a run of 6 bytes at relative address 5 puts one byte in pending word 2,
    // sends words 3 and 4 whole, and leaves its last byte in pending word 5.
    if (within == 0 && size - i >= wordBytes_ && !(hasPending_ && pendingWord_ == word)) {
      FlushPending();
      const size_t whole = (size - i) / wordBytes_;
      TakeWholeWords(word, bytes + i, whole);
      i += whole * wordBytes_;
      at += whole * wordBytes_;
      continue;
    }
    if (hasPending_ && pendingWord_ != word) FlushPending();
    if (!hasPending_) {
      hasPending_ = true;
      pendingWord_ = word;
      // Filled before the copy, so the bytes that no run covers keep the fill value.
      std::memset(pendingBytes_, fill_, sizeof pendingBytes_);
    }
    const size_t take = std::min(wordBytes_ - within, size - i);
    std::memcpy(pendingBytes_ + within, bytes + i, take);
    i += take;
    at += take;
  }
}

void WordStream::TakeWholeWords(std::uint64_t word, const std::uint8_t* bytes, size_t words) {
  if (asHeld_) {
    // Straight from the image, after the piece gathered so far.
    FlushPiece();
    // FlushPiece has just moved next_ past the gathered words, so the gap starts after them.
    if (dense_ && word > next_) sink_.Gap(next_, word - next_);
    sink_.Words(word, bytes, words);
    next_ = word + words;
    return;
  }
  while (words > 0) {
    StartPieceAt(word);
    // At least 1, as StartPieceAt has emptied a full piece: 2500 words starting with an empty
    // piece go as 1024, 1024 and 452.
    const size_t take = std::min(words, kPieceWords - count_);
    arrange_(bytes, take, words_ + count_ * wordBytes_);
    count_ += take;
    word += take;
    bytes += take * wordBytes_;
    words -= take;
  }
}

void WordStream::Finish(std::uint64_t wordCount) {
  // The pending word joins the piece, so it goes first; flushing the piece then sets next_, which
  // the closing gap is measured from.
  FlushPending();
  FlushPiece();
  if (dense_ && wordCount > next_) sink_.Gap(next_, wordCount - next_);
}

// Makes the piece end at word, with room for it: a full piece, or one that
// word does not continue, is handed over first (dense: with the gap before
// word).
void WordStream::StartPieceAt(std::uint64_t word) {
  if (count_ == kPieceWords || (count_ > 0 && word != first_ + count_)) FlushPiece();
  if (count_ == 0) {
    if (dense_ && word > next_) sink_.Gap(next_, word - next_);
    first_ = word;
  }
}

void WordStream::FlushPending() {
  if (!hasPending_) return;
  hasPending_ = false;
  StartPieceAt(pendingWord_);
  arrange_(pendingBytes_, 1, words_ + count_++ * wordBytes_);
}

void WordStream::FlushPiece() {
  if (count_ == 0) return;
  sink_.Words(first_, words_, count_);
  next_ = first_ + count_;
  count_ = 0;
}

void WordStream::Take(const ByteImage& image) {
  image.ForEachRun(
      [this](std::uint64_t start, const std::uint8_t* bytes, size_t size) { TakeRun(start, bytes, size); });
}

namespace {

void SendWords(const ByteImage& image, const ImageLayout& layout, WordSink& sink, bool dense, std::uint64_t wordCount) {
  WordStream stream(layout, sink, dense);
  stream.Take(image);
  stream.Finish(wordCount);
}

}  // namespace

void ArrangeWords(const ImageLayout& layout, const std::uint8_t* from, size_t count, std::uint8_t* to) {
  ArrangeFor(layout)(from, count, to);
}

EachWordSink::EachWordSink(const ImageLayout& layout) : wordBytes_(layout.wordBytes) {
  // One value in every byte, so the word reads the same in either byte order.
  std::memset(fillWord_, layout.fill, sizeof fillWord_);
}

void EachWordSink::Words(std::uint64_t, const std::uint8_t* words, size_t count) {
  for (size_t i = 0; i < count; ++i) WriteWord(words + i * wordBytes_);
}

void EachWordSink::Gap(std::uint64_t, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) WriteWord(fillWord_);
}

std::uint64_t WordsUpTo(std::uint64_t end, const ImageLayout& layout) {
  // For end 0, end - 1 would wrap. With 4-byte words and offset 0, end 9 gives byte 8, in word 2,
  // so 3 words. Any other end must lie above the offset.
  return end == 0 ? 0 : layout.WordOf(end - 1) + 1;
}

std::uint64_t WordsUpToLastData(const ByteImage& image, const ImageLayout& layout) {
  return WordsUpTo(image.End(), layout);
}

std::uint64_t DenseWordCount(std::uint64_t end, const ImageLayout& layout) {
  // Tests whether a depth is present, not its value: a depth of 0 gives 0 words.
  return layout.depth ? *layout.depth : WordsUpTo(end, layout);
}

std::uint64_t DenseWordCount(const ByteImage& image, const ImageLayout& layout) {
  return DenseWordCount(image.End(), layout);
}

void SendDataWords(const ByteImage& image, const ImageLayout& layout, WordSink& sink) {
  // The count of 0 has no effect, as Finish reads it only for a dense stream.
  SendWords(image, layout, sink, false, 0);
}

void SendAllWords(const ByteImage& image, const ImageLayout& layout, std::uint64_t wordCount, WordSink& sink) {
  SendWords(image, layout, sink, true, wordCount);
}
