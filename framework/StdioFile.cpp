#include "framework/StdioFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes that may end a line's text: LF, CR, 0x00 and 0x1A.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  table['\n'] = table['\r'] = table['\0'] = table[0x1A] = true;
  return table;
}();

#if defined(__SSE2__)

// The first special byte in [p, end), or end. All four are below 0x20:
// sixteen bytes at a time, only those below 0x20 are looked at one by one.
const char* FindSpecial(const char* p, const char* end) {
  const __m128i below = _mm_set1_epi8(0x1F);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, below), bytes);  // byte <= 0x1F
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(low)); mask != 0; mask &= mask - 1) {
      const char* const candidate = p + std::countr_zero(mask);
      if (kSpecial[static_cast<unsigned char>(*candidate)]) return candidate;
    }
  }
  while (p != end && !kSpecial[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

#else

// The first special byte in [p, end), or end. All four are below 0x20, so
// eight bytes at a time are let through when none of them is below 0x20.
const char* FindSpecial(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (((word - 0x20 * kOnes) & ~word & kHighBits) != 0) break;  // some byte is below 0x20
      p += 8;
    }
    for (const char* const stop = end - p > 8 ? p + 8 : end; p != stop; ++p) {
      if (kSpecial[static_cast<unsigned char>(*p)]) return p;
    }
    if (p == end) return end;
  }
}

#endif

}  // namespace

CStdioFile::CStdioFile(size_t bufferSize)
    : buffer_(new char[std::max(bufferSize, kMinBufferSize)]),
      capacity_(std::max(bufferSize, kMinBufferSize)) {}

CStdioFile::~CStdioFile() {
  if (mode_ == Mode::write && file_.IsOpen()) {
    try {
      Flush();
    } catch (const CFileException&) {
      // Leaving anyway: the error that brought us here is the one to report.
    }
  }
}

void CStdioFile::Open(const CString& path, Mode mode) {
  Attach(mode == Mode::read ? OsFile::OpenToRead(path) : OsFile::CreateToWrite(path), mode);
}

void CStdioFile::Attach(OsFile file, Mode mode) {
  file_ = std::move(file);
  mode_ = mode;
  pos_ = end_ = textEnd_ = 0;
  stop_ = Stop::more;
  inLine_ = atEof_ = inputEnded_ = false;
  lineNumber_ = 0;
}

void CStdioFile::Close() {
  if (mode_ == Mode::write) Flush();
  file_.Close();
}

// --- Reading ---------------------------------------------------------------

// Finds where the current line's text stops, from pos_ on.
void CStdioFile::Scan() {
  const char* const base = buffer_.get();
  const char* const end = base + end_;
  const char* p = base + pos_;
  for (;;) {
    p = FindSpecial(p, end);
    if (p == end) {
      textEnd_ = end_;
      stop_ = atEof_ ? Stop::eof : Stop::more;
      return;
    }
    if (*p == '\r') {
      if (p + 1 == end && !atEof_) {  // is it CR LF? Only the next read can tell
        textEnd_ = static_cast<size_t>(p - base);
        stop_ = Stop::more;
        return;
      }
      if (p + 1 == end || p[1] != '\n') {  // a lone CR is text
        ++p;
        continue;
      }
      stop_ = Stop::lineEnd;
      stopLength_ = 2;
    } else if (*p == '\n') {
      stop_ = Stop::lineEnd;
      stopLength_ = 1;
    } else {
      stop_ = *p == '\0' ? Stop::nul : Stop::sub;
    }
    textEnd_ = static_cast<size_t>(p - base);
    return;
  }
}

// Reads more input behind the unread bytes, which move to the front.
void CStdioFile::Refill() {
  const size_t unread = end_ - pos_;
  std::memmove(buffer_.get(), buffer_.get() + pos_, unread);
  textEnd_ -= pos_;
  pos_ = 0;
  end_ = unread;
  const size_t got = file_.Read(buffer_.get() + end_, capacity_ - end_);
  if (got == 0) atEof_ = true;
  end_ += got;
}

// Makes sure an unread byte is in the buffer; false at the end of the file.
bool CStdioFile::FillIfEmpty() {
  while (pos_ == end_ && !atEof_) Refill();
  return pos_ != end_;
}

bool CStdioFile::ReadLineSlowly() {
  while (inLine_) Consume(LineText().size());
  if (inputEnded_) return false;
  if (!FillIfEmpty()) {
    inputEnded_ = true;
    return false;
  }
  const char first = buffer_[pos_];
  if (first == '\0' || first == '\x1A') {
    inputEnded_ = true;
    return false;
  }
  inLine_ = true;
  ++lineNumber_;
  Scan();
  return true;
}

std::string_view CStdioFile::NextPiece() {
  while (inLine_) {
    if (pos_ < textEnd_) return {buffer_.get() + pos_, textEnd_ - pos_};
    switch (stop_) {
      case Stop::more:
        Refill();
        Scan();
        continue;
      case Stop::lineEnd:
        pos_ += stopLength_;
        break;
      case Stop::nul:
        ++pos_;
        DiscardRestOfPhysicalLine();
        break;
      case Stop::sub:
      case Stop::eof:
        inputEnded_ = true;
        break;
    }
    inLine_ = false;
    textEnd_ = pos_;  // nothing of the line is left to hand out
  }
  return {};
}

void CStdioFile::DiscardRestOfPhysicalLine() {
  for (;;) {
    Scan();
    pos_ = textEnd_;
    switch (stop_) {
      case Stop::nul:
        ++pos_;
        continue;
      case Stop::more:
        Refill();
        continue;
      case Stop::lineEnd:
        pos_ += stopLength_;
        return;
      case Stop::sub:
      case Stop::eof:
        inputEnded_ = true;
        return;
    }
  }
}

size_t CStdioFile::ReadTextAcrossPieces(char* out, size_t n) {
  size_t copied = 0;
  while (copied < n) {
    const std::string_view piece = LineText();
    if (piece.empty()) break;
    const size_t take = std::min(piece.size(), n - copied);
    std::memcpy(out + copied, piece.data(), take);
    Consume(take);
    copied += take;
  }
  return copied;
}

std::uint64_t CStdioFile::SkipLeading(char c) {
  std::uint64_t skipped = 0;
  for (;;) {
    const std::string_view piece = LineText();
    size_t n = 0;
    while (n < piece.size() && piece[n] == c) ++n;
    Consume(n);
    skipped += n;
    if (n < piece.size() || piece.empty()) return skipped;
  }
}

// --- Writing ---------------------------------------------------------------

void CStdioFile::Flush() {
  const size_t n = std::exchange(end_, 0);  // never written twice, even after a failure
  if (n > 0) file_.Write(buffer_.get(), n);
}

char* CStdioFile::ReserveAfterFlush(size_t n) {
  if (n > capacity_) return nullptr;
  Flush();
  return buffer_.get();
}

void CStdioFile::WriteLarge(std::string_view text) {
  Flush();
  if (text.size() >= capacity_) {
    file_.Write(text.data(), text.size());
  } else {
    std::memcpy(buffer_.get(), text.data(), text.size());
    end_ = text.size();
  }
}
