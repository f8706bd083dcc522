// Mapping the source, and reading the mapping under a SIGBUS guard.
#include "files/MappedRead.h"

#if defined(__unix__) || defined(__APPLE__)
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#define GP32CONV_CAN_MAP 1
#endif

#include <limits>

#if defined(GP32CONV_CAN_MAP)

namespace {

sigjmp_buf* activeGuard = nullptr;

extern "C" void onBusError(int)
{
    // Only reached while a guarded read runs: the mapping is past the end of
    // the file. Back to the guard, with the signal unblocked again.
    siglongjmp(*activeGuard, 1);
}

}  // namespace

MappedFile::~MappedFile()
{
    if (data_ != nullptr)
        munmap(data_, size_);
}

bool MappedFile::map(std::FILE* file, std::uint64_t size)
{
    if (size == 0 || size > std::numeric_limits<std::size_t>::max())
        return true;
    void* mapped = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fileno(file), 0);
    if (mapped == MAP_FAILED)
        return true;
    data_ = static_cast<std::uint8_t*>(mapped);
    size_ = static_cast<std::size_t>(size);
    return false;
}

bool readMapped(void (*work)(void*), void* context)
{
    struct sigaction guard = {};
    struct sigaction previous = {};
    guard.sa_handler = onBusError;
    sigemptyset(&guard.sa_mask);
    sigjmp_buf here;
    if (sigaction(SIGBUS, &guard, &previous) != 0)
        return true;
    activeGuard = &here;
    volatile bool cut = true;
    if (sigsetjmp(here, 1) == 0) {
        work(context);
        cut = false;
    }
    activeGuard = nullptr;
    sigaction(SIGBUS, &previous, nullptr);
    return cut;
}

#else

MappedFile::~MappedFile() = default;

bool MappedFile::map(std::FILE*, std::uint64_t)
{
    return true;
}

bool readMapped(void (*work)(void*), void* context)
{
    work(context);
    return false;
}

#endif
