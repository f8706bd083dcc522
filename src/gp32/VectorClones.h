// The run-time choice of instruction set for the hot loops: GCC builds the
// marked function for the x86-64 baseline and for x86-64-v2 (SSSE3, SSE4) and
// v3 (AVX2), and the loader picks the best copy for the machine once, when
// the program starts. Other compilers and platforms get the plain build.
#pragma once

// GCC 11 was the first to know the x86-64-v2 and v3 levels.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11 && defined(__x86_64__) && defined(__linux__)
#define GP32_VECTOR_CLONES __attribute__((target_clones("default", "arch=x86-64-v2", "arch=x86-64-v3")))
#else
#define GP32_VECTOR_CLONES
#endif

// Each copy must get its own instance of an inlined loop, compiled for its target.
#if defined(__GNUC__)
#define GP32_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define GP32_ALWAYS_INLINE inline
#endif
