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

// SSSE3 and its byte shuffle (pshufb), on x86 with GCC or clang where the
// SSE2 kernels are: its kernels are compiled for SSSE3 alone
// (WEXAL_TARGET_SSSE3) and run only when CpuHasSsse3() says the processor
// has it, chosen by WEXAL_PICK_SSSE3(ssse3Call, otherCall). A hot loop that
// calls them is compiled twice, once for SSSE3 (WEXAL_TARGET_SSSE3 on a
// function that inlines it, so that the kernels are inlined there too) and
// once without, and one of the two is picked by the same test for a whole
// file.
#if defined(WEXAL_HAS_SSE2_KERNELS) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <tmmintrin.h>
#define WEXAL_HAS_SSSE3_KERNELS 1
#define WEXAL_TARGET_SSSE3 __attribute__((target("ssse3")))
// Asks the processor whether it runs SSSE3 instructions.
bool CpuRunsSsse3();
// Its answer, asked once at start-up, as kCpuHasSse2 is.
inline const bool kCpuHasSsse3 = CpuRunsSsse3();
inline bool CpuHasSsse3() { return kCpuHasSsse3; }
#define WEXAL_PICK_SSSE3(ssse3Call, otherCall) (CpuHasSsse3() ? (ssse3Call) : (otherCall))
// On such a function: every kernel it calls inlined into it. Needed where
// the SSE2 kernels are compiled for SSE2 alone (a 32-bit build, where they
// are not inlined on their own); elsewhere they are, and no more is.
#if defined(WEXAL_SSE2_AT_RUN_TIME)
#define WEXAL_INLINE_KERNELS_SSSE3 gnu::flatten
#else
#define WEXAL_INLINE_KERNELS_SSSE3
#endif
#else
#define WEXAL_PICK_SSSE3(ssse3Call, otherCall) (otherCall)
#endif

// AVX2, where the SSSE3 kernels are: a hot loop compiled a third time, for
// AVX2 (WEXAL_TARGET_AVX2), every vector instruction of it in the
// three-operand VEX form and its kernels for AVX2 working on 32 bytes at a
// time; picked for a whole file when CpuHasAvx2() says the processor runs
// AVX2 and the system keeps its registers.
#if defined(WEXAL_HAS_SSSE3_KERNELS)
#include <immintrin.h>
#define WEXAL_HAS_AVX2_KERNELS 1
#define WEXAL_TARGET_AVX2 __attribute__((target("avx2")))
// Asks the processor (and the system) whether it runs AVX2 instructions.
bool CpuRunsAvx2();
// Its answer, asked once at start-up, as kCpuHasSse2 is.
inline const bool kCpuHasAvx2 = CpuRunsAvx2();
inline bool CpuHasAvx2() { return kCpuHasAvx2; }
#endif

// Which kernels a copy of a hot loop uses where a kernel has several forms:
// those that WEXAL_PICK_SSE2 picks (picked), or, in a copy that runs only
// where the processor has them, those for SSSE3 or AVX2, called directly.
enum class LoopKernels { picked, ssse3, avx2 };

// The SSE4.2 crc32 instruction (CRC-32C in hardware): on x86 with GCC or
// clang its kernels are compiled for SSE4.2 alone (WEXAL_TARGET_SSE42) and
// called only when CpuHasSse42() says the processor has it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define WEXAL_HAS_CRC32_INSTRUCTION 1
#define WEXAL_TARGET_SSE42 __attribute__((target("sse4.2")))
// True when the processor runs SSE4.2 instructions. Asked once, then cached.
bool CpuHasSse42();
#endif

// The carry-less multiply (PCLMULQDQ), for CRCs by folding: on x86 with GCC
// or clang its kernels are compiled for it alone (WEXAL_TARGET_PCLMUL) and
// called only when CpuHasPclmul() says the processor has it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define WEXAL_HAS_CARRYLESS_MULTIPLY 1
#define WEXAL_TARGET_PCLMUL __attribute__((target("pclmul,sse4.1")))
// True when the processor runs PCLMULQDQ and SSE4.1. Asked once, then cached.
bool CpuHasPclmul();
#endif
