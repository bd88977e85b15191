// wexal-bench-hex: writes the Intel HEX inputs of the benchmark.
//
//   wexal-bench-hex records OUT    16 MiB of pseudo-random data in 16-byte
//                                  type-00 records, a type-04 record at the
//                                  start of every 64 KiB, the EOF record;
//                                  lines end in CR LF (about 47 MB)
//   wexal-bench-hex one-line OUT   the same kind of records, each ended by a
//                                  CR alone, up to 256 MiB in all: one single
//                                  line for a reader that ends lines at LF
//
// The data come from a fixed seed, so every run writes the same bytes. All
// records are well formed: valid checksums, upper-case digits.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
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

int Usage() {
  std::fputs("usage: wexal-bench-hex records|one-line OUT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string_view kind = argv[1];
  if (kind != "records" && kind != "one-line") return Usage();

  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  HexWriter out(file, kind == "records" ? "\r\n" : "\r");
  if (kind == "records") {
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
