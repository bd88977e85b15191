#pragma once
// A text file, read or written through one big buffer. Text mode is our own,
// on raw bytes, the same on every platform:
//  - reading: CR LF and LF end a line, and are not part of its text; a CR not
//    followed by LF is an ordinary character; a byte 0x1A ends the input as if
//    the file ended there; a line whose first byte is 0x00 ends the input; a
//    0x00 later in a line ends that line's text, and the rest of the line up
//    to its line end is skipped;
//  - writing: bytes go out as they are; WriteLineEnd writes CR LF.
//
// A line is handed out in pieces (LineText, Consume), so that a line of any
// length is read in the memory of the buffer. Neither reading nor writing
// allocates after Open.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "framework/FileException.h"
#include "framework/LineScan.h"
#include "framework/OsFile.h"
#include "framework/String.h"

class CStdioFile {
 public:
  static constexpr size_t kDefaultBufferSize = size_t{1} << 20;
  static constexpr size_t kMinBufferSize = 2;  // room for a CR and the byte after it

  enum class Mode { read, write };

  // The buffer size of a file given none: kDefaultBufferSize, unless the
  // process has set another (a fuzz run, whose files are small and many).
  static size_t DefaultBufferSize() { return defaultBufferSize_; }
  static void SetDefaultBufferSize(size_t size) { defaultBufferSize_ = size; }

  // bufferSize below kMinBufferSize is raised to it.
  explicit CStdioFile(size_t bufferSize = DefaultBufferSize());
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  // Closes the file if it is still open. Output still buffered is written if
  // it can be; a failure here is not reported.
  ~CStdioFile();

  // Opens path for reading (an existing file) or writing (created, or emptied
  // when it exists), for exclusive access. Throws CFileException.
  void Open(const CString& path, Mode mode);

  // Opens a replacement for the file at path (OsFile::CreateReplacement):
  // what is written takes the place of that file at Close, in one step, and
  // nothing of it stays when the object goes without Close. Throws
  // CFileException: outputIsInput when path names the file that input has
  // open, the causes of OsFile::CreateReplacement.
  void OpenReplacement(const CString& path, const CStdioFile& input);

  // Opens path for writing, as Open does, unless it names the file that
  // input has open. Throws CFileException: outputIsInput, the causes of Open.
  void OpenToWrite(const CString& path, const CStdioFile& input);

  // Takes an already open file, such as standard input.
  void Attach(OsFile file, Mode mode);

  // True when path names the very file this object has open (OsFile::IsFileAt).
  bool IsFileAt(const CString& path) const { return file_.IsFileAt(path); }

  // Writes what is buffered and closes; a replacement then takes the place
  // of its file. Throws CFileException(diskFull) when the output cannot be
  // written, and the causes of OsFile::Close; the file is then closed by the
  // destructor (a replacement removed).
  void Close();

  // --- Reading ---------------------------------------------------------

  // Starts the next line, skipping what is left of the current one. False at
  // the end of the input. Throws CFileException(generic) when a read fails.
  bool ReadLine() {
    // The common case: the line just read ends in the buffer and the next begins there.
    if (inLine_ && pos_ == textEnd_ && stop_ == Stop::lineEnd) {
      const size_t next = textEnd_ + stopLength_;
      if (next < end_ && buffer_[next] != '\0' && buffer_[next] != '\x1A') {
        pos_ = next;
        ++lineNumber_;
        Scan();
        return true;
      }
    }
    return ReadLineSlowly();
  }

  // For a caller that finds the next line's end itself (a record reader that
  // knows how long a well-formed record is): the bytes in the buffer from the
  // start of the next line on, possibly none. Empty also when the current line
  // is not yet read to its line end, or the input has ended.
  std::string_view BytesAhead() const {
    if (inputEnded_) return {};
    size_t start = pos_;
    if (inLine_) {
      if (pos_ != textEnd_ || stop_ != Stop::lineEnd) return {};
      start = textEnd_ + stopLength_;
    }
    return {buffer_.get() + start, end_ - start};
  }

  // Takes the next line, the first textSize bytes of BytesAhead(), and its
  // line end of lineEndSize bytes (LF, or CR LF) right after them. The caller
  // has seen that the text holds no LF, CR, 0x00 or 0x1A and does not start
  // the line with 0x00 or 0x1A.
  void TakeLine(size_t textSize, size_t lineEndSize) {
    const size_t start = inLine_ ? textEnd_ + stopLength_ : pos_;
    pos_ = textEnd_ = start + textSize + lineEndSize;
    inLine_ = false;
    ++lineNumber_;
  }

  // For a caller that took one or more whole lines from BytesAhead() itself,
  // each ended by LF or CR LF and holding no LF, CR, 0x00 or 0x1A: next is
  // where the line after them starts, in the buffer, and lastLine the
  // number of the last of them.
  void TookLinesTo(const char* next, std::uint64_t lastLine) {
    pos_ = textEnd_ = static_cast<size_t>(next - buffer_.get());
    inLine_ = false;
    lineNumber_ = lastLine;
  }

  // TakeLine for the next lines lines at once: size bytes of BytesAhead()
  // in all, each line with its line end, each seen by the caller as for
  // TakeLine.
  void TakeLines(size_t size, std::uint64_t lines) {
    if (lines == 0) return;
    const size_t start = inLine_ ? textEnd_ + stopLength_ : pos_;
    pos_ = textEnd_ = start + size;
    inLine_ = false;
    lineNumber_ += lines;
  }

  // 1-based number of the current line.
  std::uint64_t LineNumber() const { return lineNumber_; }

  // The next piece of the current line's text, at least one character, or
  // empty once the line's text has all been consumed. Valid until the next
  // call on this object. Throws like ReadLine.
  std::string_view LineText() {
    if (pos_ < textEnd_) return {buffer_.get() + pos_, textEnd_ - pos_};
    return NextPiece();
  }

  // Consumes the first n characters of LineText().
  void Consume(size_t n) { pos_ += n; }

  // Copies up to n characters of the line into out and consumes them; fewer
  // only when the line's text ends first. Returns how many.
  size_t ReadText(char* out, size_t n) {
    if (textEnd_ - pos_ >= n) {
      std::memcpy(out, buffer_.get() + pos_, n);
      pos_ += n;
      return n;
    }
    return ReadTextAcrossPieces(out, n);
  }

  // Consumes the characters c at the front of the line; returns how many.
  std::uint64_t SkipLeading(char c);

  // --- Writing ---------------------------------------------------------

  // Appends text. Throws CFileException(diskFull).
  void WriteString(std::string_view text) {
    if (capacity_ - end_ >= text.size()) {
      std::memcpy(buffer_.get() + end_, text.data(), text.size());
      end_ += text.size();
      return;
    }
    WriteLarge(text);
  }

  // Ends the output line: CR LF.
  void WriteLineEnd() { WriteString("\r\n"); }

  // Room for n bytes of output straight in the buffer, for the caller to fill
  // and then Commit; nullptr when the buffer is smaller than n. Throws like
  // WriteString.
  [[gnu::always_inline]] char* Reserve(size_t n) {
    if (capacity_ - end_ >= n) return buffer_.get() + end_;
    return ReserveAfterFlush(n);
  }

  // Takes the bytes written at Reserve's pointer up to end into the output.
  void Commit(const char* end) { end_ = static_cast<size_t>(end - buffer_.get()); }

 private:
  enum class Stop : std::uint8_t {
    lineEnd,  // LF or CR LF at textEnd_, stopLength_ bytes
    nul,      // 0x00 at textEnd_
    sub,      // 0x1A at textEnd_
    more,     // the buffer ends before anything is decided
    eof,      // the file ends at textEnd_
  };

  bool ReadLineSlowly();
  char* ReserveAfterFlush(size_t n);
  std::string_view NextPiece();
  size_t ReadTextAcrossPieces(char* out, size_t n);
  void Scan();
  void Refill();
  bool FillIfEmpty();
  void DiscardRestOfPhysicalLine();
  void WriteLarge(std::string_view text);
  void Flush(bool everything);

  OsFile file_;
  Mode mode_ = Mode::read;
  struct PageAlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{kPageSize}); }
  };
  static constexpr size_t kPageSize = 4096;
  static inline size_t defaultBufferSize_ = kDefaultBufferSize;

  std::unique_ptr<char[], PageAlignedDelete> buffer_;
  size_t capacity_;
  size_t pos_ = 0;      // reading: first unread byte
  size_t end_ = 0;      // reading: end of the bytes read; writing: end of the buffered output
  size_t textEnd_ = 0;  // reading: end of the current line's text found so far
  Stop stop_ = Stop::more;
  std::uint8_t stopLength_ = 0;
  bool inLine_ = false;
  bool atEof_ = false;
  bool inputEnded_ = false;
  std::uint64_t lineNumber_ = 0;
  std::uint64_t bytesRead_ = 0;  // where in the file the next read starts
};
