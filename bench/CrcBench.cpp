// The speed of the CRCs over 16 MiB of random bytes (the size of the bench
// image), in bytes a second: each kind on its fastest path, and the tables
// alone for those that have a faster one (the crc32 instruction, the
// folding). Each value is checked against the tables' before anything is
// timed.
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
