// The speed of the writers alone: the image of the bench file (16 MiB from
// address 0, as 16-byte records put it) written as ihex, srec, quartus-hex
// and vmem (16-bit words) to /dev/null, and as bin for the floor, in bytes
// of output a second. The output's length is checked against the records
// or lines it must hold before anything is timed.
//
//   build/native/bench/wexal-bench-writers   (bench/run.sh runs it)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "convert/formats/ImageFormat.h"
#include "convert/image/ByteImage.h"
#include "convert/image/ImageLayout.h"
#include "framework/StdioFile.h"

namespace {

constexpr size_t kImageBytes = size_t{16} << 20;

const ByteImage& Image() {
  static const ByteImage image = [] {
    ByteImage built;
    std::mt19937 generator(7);
    std::uint8_t record[16];
    for (size_t at = 0; at < kImageBytes; at += sizeof record) {
      for (auto& byte : record) byte = static_cast<std::uint8_t>(generator());
      // As the records of one input on consecutive lines put them.
      built.Put(at, record, sizeof record, ByteSource{.input = 0, .place = at / sizeof record + 1, .column = 10});
    }
    (void)built.Finish(OverlapRule::refuse);
    return built;
  }();
  return image;
}

// Writes the image to path.
void Write(ImageFormat format, const ImageLayout& layout, const std::u16string& path) {
  CStdioFile file;
  file.Open(path, CStdioFile::Mode::write);
  FactsOf(format).write(Image(), layout, ImageWriterOptions{}, file);
  file.Close();
}

// The bytes each format writes for the image. ihex: 16-byte records of 45
// bytes, an 04 record of 17 for each 64 KiB block but the first, the end of
// 13. srec: the header of 12, S2 records of 46, an S6 count and the S8 end
// of 14 each. quartus-hex: a record of 17 for each 16-bit word and for each
// 64 Ki words but the first, the end of 13. vmem: "@000000 " (the 8 Mi
// words' addresses take six digits), then lines of eight words of 39 bytes,
// each ended by CR LF.
std::uint64_t ExpectedBytes(ImageFormat format) {
  constexpr std::uint64_t records = kImageBytes / 16;
  constexpr std::uint64_t words = kImageBytes / 2;
  switch (format) {
    case ImageFormat::ihex: return records * 45 + (kImageBytes / 0x10000 - 1) * 17 + 13;
    case ImageFormat::srec: return 12 + records * 46 + 14 + 14;
    case ImageFormat::quartusHex: return words * 17 + (words / 0x10000 - 1) * 17 + 13;
    case ImageFormat::vmem: return 8 + words / 8 * (39 + 2);
    default: return kImageBytes;
  }
}

void RunWriter(benchmark::State& state, ImageFormat format) {
  ImageLayout layout;  // 16-bit words, little-endian, from 0
  const std::filesystem::path check = std::filesystem::temp_directory_path() / "wexal-bench-writers.out";
  Write(format, layout, check.u16string());
  const std::uintmax_t size = std::filesystem::file_size(check);
  std::filesystem::remove(check);
  if (size != ExpectedBytes(format)) {
    state.SkipWithError("the output's length is not that of its records");
    return;
  }
  for (auto _ : state) Write(format, layout, u"/dev/null");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
  for (const ImageFormat format : {ImageFormat::ihex, ImageFormat::srec, ImageFormat::quartusHex, ImageFormat::vmem,
                                    ImageFormat::bin}) {
    const std::u16string_view name = FactsOf(format).name;
    benchmark::RegisterBenchmark(std::string(name.begin(), name.end()).c_str(), RunWriter, format)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
