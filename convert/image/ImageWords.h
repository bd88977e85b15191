#pragma once
// The words of a memory image, in ascending word order, handed to a writer
// in pieces: the words that hold data (a word partly covered gets the fill
// byte in its other bytes) and, for a dense format, the gaps between them
// and up to the depth. The one place that turns bytes into words.

#include <cstddef>
#include <cstdint>

#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"

class WordSink {
 public:
  virtual ~WordSink() = default;

  // The order of each word's bytes in Words: most significant first (the
  // order its digits are written in), or as the image holds them (lowest
  // address first), for a sink that puts them in order as it writes them
  // (ArrangeWords): its whole words then come straight from the image,
  // not copied.
  enum class ByteOrder : std::uint8_t { mostSignificantFirst, asHeld };
  virtual ByteOrder Order() const { return ByteOrder::mostSignificantFirst; }

  // count words that hold data, from word first on: count x the layout's
  // wordBytes bytes, each word's bytes in Order(). A piece may continue the
  // one before it.
  virtual void Words(std::uint64_t first, const std::uint8_t* words, size_t count) = 0;
  // count words without data (every byte the fill byte), from word first on.
  virtual void Gap(std::uint64_t first, std::uint64_t count) = 0;
};

// A WordSink for the formats that write one word after another: WriteWord
// is called for every word in order, a gap's words as words of fill bytes.
class EachWordSink : public WordSink {
 public:
  explicit EachWordSink(const ImageLayout& layout);

  void Words(std::uint64_t first, const std::uint8_t* words, size_t count) final;
  void Gap(std::uint64_t first, std::uint64_t count) final;

 protected:
  // One word: wordBytes bytes, most significant first.
  virtual void WriteWord(const std::uint8_t* word) = 0;

  unsigned WordBytes() const { return wordBytes_; }

 private:
  unsigned wordBytes_;
  std::uint8_t fillWord_[8];
};

// Copies count words of layout.wordBytes bytes each from the order the
// image holds them in (lowest address first) at from to most significant
// byte first at to. The one place that knows the byte orders.
void ArrangeWords(const ImageLayout& layout, const std::uint8_t* from, size_t count, std::uint8_t* to);

// Whether the image holds each word's bytes least significant first in
// pairs (16-bit little-endian words).
inline bool HoldsLowByteFirst16(const ImageLayout& layout) { return layout.wordBytes == 2 && !layout.bigEndian; }

// The last word with data plus one: the words of a dense image without a
// depth. 0 for an image without data.
std::uint64_t WordsUpToLastData(const ByteImage& image, const ImageLayout& layout);

// The number of words a dense format writes: the depth when given, else
// WordsUpToLastData (of an image whose bytes end at end).
std::uint64_t DenseWordCount(const ByteImage& image, const ImageLayout& layout);
std::uint64_t DenseWordCount(std::uint64_t end, const ImageLayout& layout);

// Collects an image's words in order into pieces for a sink, from the
// image's runs, as many images (parts of one) as follow each other; dense,
// it also reports the gaps before each word that does not follow the last
// one. Holds a buffer of a few KiB.
class WordStream {
 public:
  WordStream(const ImageLayout& layout, WordSink& sink, bool dense);

  // Takes the bytes of a finished image (or a part of one, ForEachRun's
  // runs), each above those taken before.
  void Take(const ByteImage& image);

  // Takes the bytes of one run, from byte address start on.
  void TakeRun(std::uint64_t start, const std::uint8_t* bytes, size_t size);

  // Hands over what is left; dense: the gap up to wordCount too.
  void Finish(std::uint64_t wordCount);

 private:
  static constexpr size_t kPieceWords = 1024;

  void TakeWholeWords(std::uint64_t word, const std::uint8_t* bytes, size_t words);
  void StartPieceAt(std::uint64_t word);
  void FlushPending();
  void FlushPiece();

  unsigned wordBytes_;
  std::uint64_t offset_;
  std::uint8_t fill_;
  bool asHeld_;  // the sink takes the bytes as the image holds them
  void (*arrange_)(const std::uint8_t*, size_t, std::uint8_t*);
  WordSink& sink_;
  bool dense_;
  std::uint64_t next_ = 0;  // dense: the first word not yet handed over, as data or gap
  // The piece being filled: count_ words from word first_ on.
  std::uint64_t first_ = 0;
  size_t count_ = 0;
  std::uint8_t words_[kPieceWords * 8];  // count_ words of wordBytes_ bytes
  // A word that only part of a run covers, until the next run may add to it.
  bool hasPending_ = false;
  std::uint64_t pendingWord_ = 0;
  std::uint8_t pendingBytes_[8];
};


// The words from word 0 up to the one that holds byte end - 1; 0 for end 0.
std::uint64_t WordsUpTo(std::uint64_t end, const ImageLayout& layout);

// Hands sink the words that hold data, in order; Gap is never called. No
// byte of image is below layout.offset. Holds a buffer of a few KiB.
void SendDataWords(const ByteImage& image, const ImageLayout& layout, WordSink& sink);

// Hands sink every word from 0 to wordCount - 1 (at least DenseWordCount's
// words with data), in order, as data pieces and gaps.
void SendAllWords(const ByteImage& image, const ImageLayout& layout, std::uint64_t wordCount, WordSink& sink);
