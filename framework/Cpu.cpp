#include "framework/Cpu.h"

#if defined(WEXAL_SSE2_AT_RUN_TIME)

bool CpuRunsSse2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") != 0;
}

#endif

#if defined(WEXAL_HAS_SSSE3_KERNELS)

bool CpuRunsSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}

// (The compiler's run-time library counts AVX2 only where the system saves
// the AVX registers, XGETBV says so.)
bool CpuRunsAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

#endif

#if defined(WEXAL_HAS_CRC32_INSTRUCTION)

bool CpuHasSse42() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2") != 0;
  }();
  return has;
}

#endif

#if defined(WEXAL_HAS_CARRYLESS_MULTIPLY)

bool CpuHasPclmul() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("sse4.1") != 0;
  }();
  return has;
}

#endif
