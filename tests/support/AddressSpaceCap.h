// Caps the address space of a death test's child process, so that a large
// allocation in it fails. Not where a sanitizer reserves address space of
// its own.
#pragma once

#include <cstddef>
#include <fstream>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define GP32CONV_CAN_LIMIT_MEMORY 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#undef GP32CONV_CAN_LIMIT_MEMORY
#endif
#endif

#if defined(GP32CONV_CAN_LIMIT_MEMORY)

constexpr std::size_t mebibyte = std::size_t{1} << 20;

// Caps this process's address space at what it uses now plus `headroom`.
inline bool capAddressSpace(std::size_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages))
        return false;
    const rlimit limit{pages * std::size_t(sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

#endif
