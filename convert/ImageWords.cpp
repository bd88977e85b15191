#include "convert/ImageWords.h"

#include <algorithm>
#include <cstring>

namespace {

// Collects words in order into pieces for the sink; in dense mode it also
// reports the gaps before each word that does not follow the last one.
class WordStream {
 public:
  WordStream(const ImageLayout& layout, WordSink& sink, bool dense) : layout_(layout), sink_(sink), dense_(dense) {}

  // Takes the bytes of one run, from byte address start on.
  void TakeRun(std::uint64_t start, const std::uint8_t* bytes, size_t size);

  // Hands over what is left; dense: the gap up to wordCount too.
  void Finish(std::uint64_t wordCount);

 private:
  static constexpr size_t kPieceWords = 1024;

  void Put(std::uint64_t word, std::uint64_t value);
  void FlushPending();
  void FlushPiece();

  const ImageLayout& layout_;
  WordSink& sink_;
  bool dense_;
  std::uint64_t next_ = 0;  // dense: the first word not yet handed over, as data or gap
  // The piece being filled: count_ words from word first_ on.
  std::uint64_t first_ = 0;
  size_t count_ = 0;
  std::uint64_t words_[kPieceWords];
  // A word that only part of a run covers, until the next run may add to it.
  bool hasPending_ = false;
  std::uint64_t pendingWord_ = 0;
  std::uint8_t pendingBytes_[8];
};

void WordStream::TakeRun(std::uint64_t start, const std::uint8_t* bytes, size_t size) {
  const size_t wordBytes = layout_.wordBytes;
  std::uint64_t at = start - layout_.offset;  // relative to word 0
  size_t i = 0;
  while (i < size) {
    const std::uint64_t word = at / wordBytes;
    const auto within = static_cast<size_t>(at % wordBytes);
    if (within == 0 && size - i >= wordBytes && !(hasPending_ && pendingWord_ == word)) {
      FlushPending();
      const size_t whole = (size - i) / wordBytes;
      for (size_t k = 0; k < whole; ++k) Put(word + k, layout_.WordValue(bytes + i + k * wordBytes));
      i += whole * wordBytes;
      at += whole * wordBytes;
      continue;
    }
    if (hasPending_ && pendingWord_ != word) FlushPending();
    if (!hasPending_) {
      hasPending_ = true;
      pendingWord_ = word;
      std::memset(pendingBytes_, layout_.fill, sizeof pendingBytes_);
    }
    const size_t take = std::min(wordBytes - within, size - i);
    std::memcpy(pendingBytes_ + within, bytes + i, take);
    i += take;
    at += take;
  }
}

void WordStream::Finish(std::uint64_t wordCount) {
  FlushPending();
  FlushPiece();
  if (dense_ && wordCount > next_) sink_.Gap(next_, wordCount - next_);
}

void WordStream::Put(std::uint64_t word, std::uint64_t value) {
  if (count_ == kPieceWords || (count_ > 0 && word != first_ + count_)) FlushPiece();
  if (count_ == 0) {
    if (dense_ && word > next_) sink_.Gap(next_, word - next_);
    first_ = word;
  }
  words_[count_++] = value;
}

void WordStream::FlushPending() {
  if (!hasPending_) return;
  hasPending_ = false;
  Put(pendingWord_, layout_.WordValue(pendingBytes_));
}

void WordStream::FlushPiece() {
  if (count_ == 0) return;
  sink_.Words(first_, words_, count_);
  next_ = first_ + count_;
  count_ = 0;
}

void SendWords(const ByteImage& image, const ImageLayout& layout, WordSink& sink, bool dense, std::uint64_t wordCount) {
  WordStream stream(layout, sink, dense);
  image.ForEachRun([&stream](std::uint64_t start, const std::uint8_t* bytes, size_t size) {
    stream.TakeRun(start, bytes, size);
  });
  stream.Finish(wordCount);
}

}  // namespace

std::uint64_t WordsUpToLastData(const ByteImage& image, const ImageLayout& layout) {
  return image.Empty() ? 0 : layout.WordOf(image.End() - 1) + 1;
}

std::uint64_t DenseWordCount(const ByteImage& image, const ImageLayout& layout) {
  return layout.depth ? *layout.depth : WordsUpToLastData(image, layout);
}

void SendDataWords(const ByteImage& image, const ImageLayout& layout, WordSink& sink) {
  SendWords(image, layout, sink, false, 0);
}

void SendAllWords(const ByteImage& image, const ImageLayout& layout, std::uint64_t wordCount, WordSink& sink) {
  SendWords(image, layout, sink, true, wordCount);
}
