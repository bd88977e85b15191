// The speed of the CRCs over 16 MiB of random bytes (the size of the bench
// image), in bytes a second: each kind on its fastest path, and the tables
// alone for those that have a faster one (the crc32 instruction, the
// folding); and of many small CRCs, a new one for each 64 bytes, as an
// image of a few records takes them. Each value is checked against the
// tables' before anything is timed.
//
//   build/native/bench/wexal-bench-crc   (bench/run.sh runs it)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "convert/image/Crc.h"

namespace {

const std::vector<std::uint8_t>& Bytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> random(size_t{16} << 20);
    std::mt19937 generator(7);
    for (auto& byte : random) byte = static_cast<std::uint8_t>(generator());
    return random;
  }();
  return bytes;
}

void RunCrc(benchmark::State& state, const CrcKind& kind, CrcPath path) {
  const std::vector<std::uint8_t>& bytes = Bytes();
  Crc check(kind.parameters, path);
  check.Update(bytes.data(), bytes.size());
  Crc portable(kind.parameters, CrcPath::portable);
  portable.Update(bytes.data(), bytes.size());
  if (check.Value() != portable.Value()) {
    state.SkipWithError("the fast path's value differs from the tables'");
    return;
  }
  for (auto _ : state) {
    Crc crc(kind.parameters, path);
    crc.Update(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc.Value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  const Crc crc(kind.parameters, path);
  state.SetLabel(crc.UsesCrc32Instruction() ? "crc32 instruction" : crc.Folds() ? "folding" : "slicing by 16");
}

// A new CRC for each of the 64-byte pieces of the first 16 MiB: what making
// one costs, beside what its bytes do.
void RunSmallCrcs(benchmark::State& state, const CrcKind& kind) {
  constexpr size_t kPiece = 64;
  const std::vector<std::uint8_t>& bytes = Bytes();
  const size_t pieces = size_t{1} << 14;  // 1 MiB of them a round
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (size_t i = 0; i < pieces; ++i) {
      Crc crc(kind.parameters);
      crc.Update(bytes.data() + i * kPiece, kPiece);
      sum ^= crc.Value();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pieces * kPiece));
  state.SetLabel("new CRC each 64 B");
}

}  // namespace

int main(int argc, char** argv) {
  for (const CrcKind& kind : kCrcKinds) {
    const std::string name(kind.name.begin(), kind.name.end());
    benchmark::RegisterBenchmark(name.c_str(), RunCrc, kind, CrcPath::fastest)->Unit(benchmark::kMillisecond);
    if (Crc(kind.parameters).UsesCrc32Instruction() || Crc(kind.parameters).Folds()) {
      benchmark::RegisterBenchmark((name + "/portable").c_str(), RunCrc, kind, CrcPath::portable)
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (const char* name : {"crc32", "crc16-ccitt"}) {
    const CrcKind& kind = *CrcNamed(std::u16string(name, name + std::char_traits<char>::length(name)));
    benchmark::RegisterBenchmark((std::string(name) + "/64-byte").c_str(), RunSmallCrcs, kind)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
