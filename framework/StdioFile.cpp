#include "framework/StdioFile.h"

#include "framework/LineScan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>



// The buffer is page-aligned, and reads and writes keep file pages and buffer
// pages in step: the system copies whole aligned pages much faster.
CStdioFile::CStdioFile(size_t bufferSize)
    : buffer_(static_cast<char*>(
          ::operator new[](std::max(bufferSize, kMinBufferSize), std::align_val_t{kPageSize}))),
      capacity_(std::max(bufferSize, kMinBufferSize)) {}

CStdioFile::~CStdioFile() {
  // A replacement left without Close is given up: nothing to write.
  if (mode_ == Mode::write && file_.IsOpen() && !file_.IsReplacement()) {
    try {
      Flush(true);
    } catch (const CFileException&) {
      // Leaving anyway: the error that brought us here is the one to report.
    }
  }
}

void CStdioFile::Open(const CString& path, Mode mode) {
  Attach(mode == Mode::read ? OsFile::OpenToRead(path) : OsFile::CreateToWrite(path), mode);
}

void CStdioFile::OpenToWrite(const CString& path, const CStdioFile& input) {
  if (input.file_.IsFileAt(path)) throw CFileException(CFileException::Cause::outputIsInput, path);
  Open(path, Mode::write);
}

void CStdioFile::OpenReplacement(const CString& path, const CStdioFile& input) {
  if (input.file_.IsFileAt(path)) throw CFileException(CFileException::Cause::outputIsInput, path);
  Attach(OsFile::CreateReplacement(path), Mode::write);
}

void CStdioFile::Attach(OsFile file, Mode mode) {
  file_ = std::move(file);
  mode_ = mode;
  pos_ = end_ = textEnd_ = 0;
  stop_ = Stop::more;
  inLine_ = atEof_ = inputEnded_ = false;
  lineNumber_ = bytesRead_ = 0;
}

void CStdioFile::Close() {
  if (mode_ == Mode::write) Flush(true);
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

// Reads more input behind the unread bytes, which move to the front of the
// buffer, or just behind it where that puts the new bytes at their offset
// within a file page.
void CStdioFile::Refill() {
  const size_t unread = end_ - pos_;
  size_t front = static_cast<size_t>((bytesRead_ - unread) % kPageSize);
  if (front + unread >= capacity_) front = 0;
  std::memmove(buffer_.get() + front, buffer_.get() + pos_, unread);
  textEnd_ = textEnd_ - pos_ + front;
  pos_ = front;
  end_ = front + unread;
  const size_t got = file_.Read(buffer_.get() + end_, capacity_ - end_);
  if (got == 0) atEof_ = true;
  end_ += got;
  bytesRead_ += got;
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

// Writes the buffered output: all of it, or else only whole pages, the rest
// moving to the front of the buffer, so that every write but the last is of
// whole pages at page offsets of the file.
void CStdioFile::Flush(bool everything) {
  size_t n = end_;
  if (!everything && capacity_ >= 2 * kPageSize) n -= n % kPageSize;
  const size_t rest = end_ - n;
  end_ = 0;  // never written twice, even after a failure
  if (n > 0) file_.Write(buffer_.get(), n);
  std::memmove(buffer_.get(), buffer_.get() + n, rest);
  end_ = rest;
}

char* CStdioFile::ReserveAfterFlush(size_t n) {
  Flush(false);
  return capacity_ - end_ >= n ? buffer_.get() + end_ : nullptr;
}

void CStdioFile::WriteLarge(std::string_view text) {
  Flush(false);
  if (text.size() > capacity_ - end_) {
    Flush(true);
    file_.Write(text.data(), text.size());
  } else {
    std::memcpy(buffer_.get() + end_, text.data(), text.size());
    end_ += text.size();
  }
}
