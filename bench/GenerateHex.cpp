// wexal-bench-hex: writes the Intel HEX inputs of the benchmark.
//
//   wexal-bench-hex records OUT    16 MiB of pseudo-random data in 16-byte
//                                  type-00 records, a type-04 record at the
//                                  start of every 64 KiB, the EOF record;
//                                  lines end in CR LF (about 47 MB)
//   wexal-bench-hex one-line OUT   the same kind of records, each ended by a
//                                  CR alone, up to 256 MiB in all: one single
//                                  line for a reader that ends lines at LF
//   wexal-bench-hex scattered OUT  one million one-byte records, each at an
//                                  address of its own spread over 4 GiB
//                                  in no order, a type-04 record before
//                                  each whose upper 16 bits differ from
//                                  the last (about 30 MB)
//   wexal-bench-hex mixed SEED OUT  up to about 1 MB of odd lines for comparing
//                                  two builds of the converter: records
//                                  good and bad, short, long and very long
//                                  lines, lower case, signs, LF, CR LF and lone
//                                  CR; with SEED % 4 != 0 also blank lines,
//                                  lines not starting with ':', 0x00 and 0x1A
//
// The data come from fixed seeds, so every run writes the same bytes. The
// records of the first two files are well formed: valid checksums, upper-case
// digits.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 0x5745584131393837;  // fixed: the files never change
constexpr std::uint32_t kRecordBytes = 16;
constexpr std::uint32_t kSegmentBytes = 0x10000;
constexpr std::uint64_t kRecordsData = std::uint64_t{16} << 20;
constexpr std::uint64_t kOneLineFileSize = std::uint64_t{256} << 20;
constexpr size_t kChunk = size_t{1} << 20;  // output is handed to the OS in pieces of this size

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

// Builds records into a buffer and writes it out whenever it fills.
class HexWriter {
 public:
  HexWriter(std::FILE* file, std::string_view lineEnd) : file_(file), lineEnd_(lineEnd) {
    buffer_.reserve(kChunk + 64);
  }

  // One record of size data bytes (at most 255).
  void Record(std::uint8_t type, std::uint16_t address, const std::uint8_t* data, size_t size) {
    const auto count = static_cast<std::uint8_t>(size);
    std::uint8_t sum = static_cast<std::uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
    buffer_.push_back(':');
    Byte(count);
    Byte(static_cast<std::uint8_t>(address >> 8));
    Byte(static_cast<std::uint8_t>(address & 0xFF));
    Byte(type);
    for (size_t i = 0; i < size; ++i) {
      Byte(data[i]);
      sum = static_cast<std::uint8_t>(sum + data[i]);
    }
    Byte(static_cast<std::uint8_t>(-sum));
    buffer_.insert(buffer_.end(), lineEnd_.begin(), lineEnd_.end());
    if (buffer_.size() >= kChunk) Flush();
  }

  // Characters a record of size data bytes takes, line end included.
  size_t RecordLength(size_t size) const { return 11 + 2 * size + lineEnd_.size(); }

  void Flush() {
    ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    written_ += buffer_.size();
    buffer_.clear();
  }

  // False once a write has failed.
  bool Ok() const { return ok_; }

  std::uint64_t Length() const { return written_ + buffer_.size(); }

 private:
  void Byte(std::uint8_t b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    buffer_.push_back(kDigits[b >> 4]);
    buffer_.push_back(kDigits[b & 0xF]);
  }

  std::FILE* file_;
  std::string_view lineEnd_;
  std::vector<char> buffer_;
  std::uint64_t written_ = 0;
  bool ok_ = true;
};

// Writes data records from address 0 on, with a type-04 record at the start
// of every 64 KiB, while keepGoing(length so far, bytes so far) holds; then
// the EOF record.
template <typename KeepGoing>
void WriteImage(HexWriter& out, KeepGoing keepGoing) {
  Random random(kSeed);
  std::uint8_t data[kRecordBytes];
  for (std::uint64_t offset = 0; keepGoing(out.Length(), offset); offset += kRecordBytes) {
    if (offset % kSegmentBytes == 0) {
      const auto segment = static_cast<std::uint16_t>(offset / kSegmentBytes);
      const std::uint8_t upper[2] = {static_cast<std::uint8_t>(segment >> 8),
                                     static_cast<std::uint8_t>(segment & 0xFF)};
      out.Record(0x04, 0, upper, sizeof upper);
    }
    for (size_t i = 0; i < kRecordBytes; i += 8) {
      const std::uint64_t r = random.Next();
      std::memcpy(data + i, &r, 8);  // byte order does not matter: any fixed order will do
    }
    out.Record(0x00, static_cast<std::uint16_t>(offset % kSegmentBytes), data, kRecordBytes);
  }
  out.Record(0x01, 0, nullptr, 0);
}

// One-byte records at a million different addresses: record i at i times an
// odd number, modulo 2^32, which never repeats.
void WriteScattered(HexWriter& out) {
  constexpr std::uint32_t kRecords = 1000000;
  constexpr std::uint32_t kSpread = 2654435761u;  // odd: i * kSpread is a permutation of 2^32
  Random random(kSeed);
  std::uint32_t upper = 0;
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    const std::uint32_t address = i * kSpread;
    if (i == 0 || address >> 16 != upper) {
      upper = address >> 16;
      const std::uint8_t value[2] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)};
      out.Record(0x04, 0, value, sizeof value);
    }
    const auto byte = static_cast<std::uint8_t>(random.Next());
    out.Record(0x00, static_cast<std::uint16_t>(address & 0xFFFF), &byte, 1);
  }
  out.Record(0x01, 0, nullptr, 0);
}

// Odd text made of record-like lines; rough adds the bytes that end a
// conversion early (blank lines, lines without ':', 0x00, 0x1A).
void WriteMixed(std::FILE* file, std::uint64_t seed, bool rough) {
  Random random(seed);
  const auto below = [&random](std::uint64_t n) { return random.Next() % n; };
  static constexpr std::string_view kHex = "0123456789ABCDEFabcdef";
  static constexpr std::string_view kOdd = "0123456789ABCDEFabcdefxX+- \t\v\f\r:\xC3\xA9zg";
  std::vector<char> text;
  const std::uint64_t lines = 1 + below(600);
  for (std::uint64_t line = 0; line < lines && text.size() < 1000000; ++line) {
    const std::uint64_t shape = below(100);
    if (rough && shape < 3) {
      // nothing: a blank line
    } else if (shape < 60) {  // a record, its count not always true to its data
      if (!rough || below(50) != 0) text.insert(text.end(), 1 + (below(8) == 0), ':');
      const std::uint64_t chars = 8 + below(2 * 40);
      for (std::uint64_t i = 0; i < chars; ++i) text.push_back(kHex[below(below(10) == 0 ? kHex.size() : 16)]);
    } else if (shape < 97) {  // short and odd
      text.push_back(':');
      const std::uint64_t chars = below(14);
      for (std::uint64_t i = 0; i < chars; ++i) text.push_back(kOdd[below(kOdd.size())]);
    } else {  // long, up to a few buffers, lone CRs in it
      text.push_back(':');
      const std::uint64_t chars = below(below(2) == 0 ? 300000 : 3000);
      for (std::uint64_t i = 0; i < chars; ++i) text.push_back(below(40) == 0 ? '\r' : kHex[below(16)]);
    }
    if (rough && below(200) == 0) {  // a 0x00 at the end of the line or before its last byte
      text.push_back('\0');
      if (text.size() > 1 && below(3) != 0) std::swap(text[text.size() - 1], text[text.size() - 2]);
    }
    if (rough && below(800) == 0) text.push_back('\x1A');
    const std::uint64_t end = below(10);
    if (end < 6) {
      text.push_back('\r');
      text.push_back('\n');
    } else if (end < 9) {
      text.push_back('\n');
    } else {
      text.push_back('\r');
    }
  }
  if (below(3) == 0) text.pop_back();  // the last line without its line end
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) std::fputs("write failed\n", stderr);
}

int Usage() {
  std::fputs("usage: wexal-bench-hex records|one-line|scattered OUT | mixed SEED OUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  if (kind == "mixed" && argc == 4) {
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
      std::perror(argv[3]);
      return 1;
    }
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    WriteMixed(file, seed, seed % 4 != 0);
    return std::ferror(file) != 0 || std::fclose(file) != 0 ? 1 : 0;
  }
  if (argc != 3 || (kind != "records" && kind != "one-line" && kind != "scattered")) return Usage();

  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  HexWriter out(file, kind == "one-line" ? "\r" : "\r\n");
  if (kind == "scattered") {
    WriteScattered(out);
  } else if (kind == "records") {
    WriteImage(out, [](std::uint64_t, std::uint64_t offset) { return offset < kRecordsData; });
  } else {
    // Room is kept for a type-04 record, the next data record and the EOF record.
    const std::uint64_t reserve =
        out.RecordLength(2) + out.RecordLength(kRecordBytes) + out.RecordLength(0);
    WriteImage(out, [reserve](std::uint64_t length, std::uint64_t) {
      return length + reserve <= kOneLineFileSize;
    });
  }
  out.Flush();
  if (!out.Ok() || std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
