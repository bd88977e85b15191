#pragma once
// Which vector instructions the text code may use: the one place that knows
// the compiler and the processor.
//
//  - WEXAL_SSE2_ALWAYS: the build targets SSE2 (x86-64, or x86 built for it);
//    the SSE2 kernels are called and inlined directly.
//  - WEXAL_SSE2_AT_RUN_TIME: a 32-bit x86 build for any processor; the SSE2
//    kernels are compiled for SSE2 alone (WEXAL_TARGET_SSE2) and called only
//    when CpuHasSse2() says the processor has it, the portable ones otherwise.
//  - neither: the portable kernels only.
//
// A kernel with both forms is written once per form and chosen by
// WEXAL_PICK_SSE2(sse2Call, portableCall).

// WEXAL_INLINE_SSE2 asks for a kernel of the hot path to be inlined into
// its caller; only where the kernels are the caller's own instructions.
#if defined(__SSE2__)
#define WEXAL_SSE2_ALWAYS 1
#define WEXAL_TARGET_SSE2
#define WEXAL_INLINE_SSE2 [[gnu::always_inline]]
#elif defined(__i386__) && defined(__GNUC__)
#define WEXAL_SSE2_AT_RUN_TIME 1
#define WEXAL_TARGET_SSE2 __attribute__((target("sse2")))
#define WEXAL_INLINE_SSE2
#endif

#if defined(WEXAL_SSE2_ALWAYS) || defined(WEXAL_SSE2_AT_RUN_TIME)
#include <emmintrin.h>
#define WEXAL_HAS_SSE2_KERNELS 1
#endif

#if defined(WEXAL_SSE2_AT_RUN_TIME)
// Asks the processor whether it runs SSE2 instructions.
bool CpuRunsSse2();
// Its answer, asked once at start-up; a byte read in the hot loops, not a
// call. Read before the start-up sets it (by another start-up step), it is
// false: the portable kernels, which give the same results.
inline const bool kCpuHasSse2 = CpuRunsSse2();
inline bool CpuHasSse2() { return kCpuHasSse2; }
#define WEXAL_PICK_SSE2(sse2Call, portableCall) (CpuHasSse2() ? (sse2Call) : (portableCall))
#elif defined(WEXAL_SSE2_ALWAYS)
#define WEXAL_PICK_SSE2(sse2Call, portableCall) (sse2Call)
#else
#define WEXAL_PICK_SSE2(sse2Call, portableCall) (portableCall)
#endif

// The SSE4.2 crc32 instruction (CRC-32C in hardware): on x86 with GCC or
// clang its kernels are compiled for SSE4.2 alone (WEXAL_TARGET_SSE42) and
// called only when CpuHasSse42() says the processor has it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define WEXAL_HAS_CRC32_INSTRUCTION 1
#define WEXAL_TARGET_SSE42 __attribute__((target("sse4.2")))
// True when the processor runs SSE4.2 instructions. Asked once, then cached.
bool CpuHasSse42();
#endif
