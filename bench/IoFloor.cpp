// wexal-io-floor: the input and output work of a conversion and nothing
// else, for the benchmark's floor. Reads a file as the converter reads it
// and writes as many bytes as a conversion's output holds, as the converter
// writes them; the bytes written are the input's, again and again.
//
//   wexal-io-floor read INPUT OUTPUT BYTES   read(2) into a 1 MiB page-aligned
//                                            buffer, as the converter does
//   wexal-io-floor map INPUT OUTPUT BYTES    the input mapped instead, in
//                                            windows of 4 MiB, each page
//                                            touched as a scan touches it
//
// Both write BYTES bytes to OUTPUT (created or emptied) in 1 MiB write(2)
// calls. A tool of the benchmark, POSIX only.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr size_t kBuffer = size_t{1} << 20;
constexpr size_t kWindow = size_t{4} << 20;
constexpr size_t kPage = 4096;

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

char* PageAligned(size_t size) { return static_cast<char*>(::operator new[](size, std::align_val_t{kPage})); }

// Writes what is in out (used bytes) once it is full, until left is 0.
class Writer {
 public:
  Writer(int fd, std::uint64_t bytes) : fd_(fd), left_(bytes), out_(PageAligned(kBuffer)) {}

  void Put(const char* data, size_t size) {
    while (size > 0 && left_ > 0) {
      const size_t take = static_cast<size_t>(std::min<std::uint64_t>({size, kBuffer - used_, left_}));
      std::memcpy(out_ + used_, data, take);
      used_ += take;
      left_ -= take;
      data += take;
      size -= take;
      if (used_ == kBuffer || left_ == 0) Flush();
    }
  }
  std::uint64_t Left() const { return left_; }

 private:
  void Flush() {
    if (used_ > 0 && ::write(fd_, out_, used_) != static_cast<ssize_t>(used_)) Fail("write");
    used_ = 0;
  }
  int fd_;
  std::uint64_t left_;
  char* out_;
  size_t used_ = 0;
};

// A byte of every 64, as a scan of the text reads every cache line.
unsigned Touch(const char* p, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; i += 64) sum += static_cast<unsigned char>(p[i]);
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: wexal-io-floor read|map INPUT OUTPUT BYTES\n");
    return 2;
  }
  const std::string_view mode = argv[1];
  const int in = ::open(argv[2], O_RDONLY);
  if (in < 0) Fail(argv[2]);
  const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) Fail(argv[3]);
  Writer writer(out, std::strtoull(argv[4], nullptr, 10));
  unsigned touched = 0;
  // The input again from its start until the output is written.
  while (writer.Left() > 0) {
    if (mode == "read") {
      char* const buffer = PageAligned(kBuffer);
      if (::lseek(in, 0, SEEK_SET) != 0) Fail("lseek");
      for (ssize_t n; writer.Left() > 0 && (n = ::read(in, buffer, kBuffer)) > 0;) {
        touched += Touch(buffer, static_cast<size_t>(n));
        writer.Put(buffer, static_cast<size_t>(n));
      }
      ::operator delete[](buffer, std::align_val_t{kPage});
    } else if (mode == "map") {
      struct stat info {};
      if (::fstat(in, &info) != 0 || info.st_size == 0) Fail("fstat");
      const auto size = static_cast<std::uint64_t>(info.st_size);
      for (std::uint64_t at = 0; writer.Left() > 0 && at < size; at += kWindow) {
        const auto length = static_cast<size_t>(std::min<std::uint64_t>(kWindow, size - at));
        void* const window = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, in, static_cast<off_t>(at));
        if (window == MAP_FAILED) Fail("mmap");
        touched += Touch(static_cast<const char*>(window), length);
        writer.Put(static_cast<const char*>(window), length);
        ::munmap(window, length);
      }
    } else {
      std::fprintf(stderr, "wexal-io-floor: unknown mode %s\n", argv[1]);
      return 2;
    }
  }
  if (::close(out) != 0) Fail("close");
  return touched == 0xFFFFFFFFu ? 1 : 0;  // keeps the reads
}
