// The run-time choice of instruction set for the hot loops: a kernel defined
// with GP32_VECTOR_KERNEL is built for the x86-64 baseline and for
// x86-64-v2 (SSSE3, SSE4) and v3 (AVX2), and its first call takes the best
// copy for the machine. The choice reads what the C library learnt about the
// processor when it loaded the program (glibc's <sys/platform/x86.h>) and
// asks the processor nothing: in a virtual machine each CPUID instruction is
// a trip to the host, and GCC's own target_clones asked a dozen of them as
// every run started, whatever it then converted, a tenth of the run of a
// small picture. Other compilers and platforms get the plain build.
#pragma once

// GCC 11 was the first to know the x86-64-v2 and v3 levels; glibc 2.33 the
// header.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11 && defined(__x86_64__) && defined(__linux__) && \
    defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#define GP32_VECTOR_COPIES 1
#endif
#endif

// Each copy must get its own instance of an inlined loop, compiled for its target.
#if defined(__GNUC__)
#define GP32_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define GP32_ALWAYS_INLINE inline
#endif

#if defined(GP32_VECTOR_COPIES)

#include <sys/platform/x86.h>

// 3 on a machine that runs x86-64-v3 code, 2 for v2, 0 for the baseline.
inline int machineVectorLevel()
{
    static const int level = [] {
        const bool v2 = CPU_FEATURE_ACTIVE(SSE3) && CPU_FEATURE_ACTIVE(SSSE3) && CPU_FEATURE_ACTIVE(SSE4_1) &&
                        CPU_FEATURE_ACTIVE(SSE4_2) && CPU_FEATURE_ACTIVE(POPCNT) &&
                        CPU_FEATURE_ACTIVE(CMPXCHG16B) && CPU_FEATURE_ACTIVE(LAHF64_SAHF64);
        const bool v3 = v2 && CPU_FEATURE_ACTIVE(AVX) && CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) &&
                        CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(F16C) && CPU_FEATURE_ACTIVE(FMA) &&
                        CPU_FEATURE_ACTIVE(LZCNT) && CPU_FEATURE_ACTIVE(MOVBE) && CPU_FEATURE_ACTIVE(OSXSAVE);
        return v3 ? 3 : v2 ? 2 : 0;
    }();
    return level;
}

template <typename Function>
Function* vectorCopyFor(Function* baseline, Function* v2, Function* v3)
{
    const int level = machineVectorLevel();
    return level >= 3 ? v3 : level >= 2 ? v2 : baseline;
}

// Defines `result name parameters` with the statements that follow as its
// body: once for each level, and the function itself, which hands its
// `arguments` (the parameters' names, in parentheses) to the machine's copy.
#define GP32_VECTOR_KERNEL(result, name, parameters, arguments, ...)                                \
    __attribute__((target("arch=x86-64-v3"))) static result name##ForV3 parameters { __VA_ARGS__ } \
    __attribute__((target("arch=x86-64-v2"))) static result name##ForV2 parameters { __VA_ARGS__ } \
    static result name##ForBaseline parameters { __VA_ARGS__ }                                      \
    result name parameters                                                                          \
    {                                                                                               \
        static result(*const copy) parameters =                                                     \
            vectorCopyFor<result parameters>(name##ForBaseline, name##ForV2, name##ForV3);          \
        return copy arguments;                                                                      \
    }

#else

#define GP32_VECTOR_KERNEL(result, name, parameters, arguments, ...) \
    result name parameters { __VA_ARGS__ }

#endif
