// Positioned reads of the source, from its file or from memory.
#include "picture/SourceFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

// 64-bit offsets everywhere: a `long` is 32 bits on Windows.
int seekTo(std::FILE* file, std::uint64_t offset)
{
#if defined(_WIN32)
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

bool isRegularFile(std::FILE* file, std::uint64_t& size)
{
#if defined(_WIN32)
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
        return false;
#else
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
#endif
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

constexpr std::size_t firstStreamChunk = std::size_t{1} << 20;

}  // namespace

SourceFile::~SourceFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

SourceFile::OpenResult SourceFile::open(const char* path)
{
    errno = 0;
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr) {
        error_ = errno;
        return OpenResult::cannotOpen;
    }
    if (isRegularFile(file_, size_))
        return OpenResult::opened;

    // Not a file that can seek: take every byte it delivers, growing the
    // buffer as they come, up to the largest source a picture can need.
    std::size_t capacity = firstStreamChunk;
    std::size_t used = 0;
    memory_.reset(new (std::nothrow) std::uint8_t[capacity]);
    for (;;) {
        if (!memory_) {
            error_ = ENOMEM;
            return OpenResult::cannotRead;
        }
        errno = 0;
        used += std::fread(memory_.get() + used, 1, capacity - used, file_);
        if (std::ferror(file_)) {
            error_ = errno;
            return OpenResult::cannotRead;
        }
        if (used > largestStreamBytes)
            return OpenResult::streamTooLong;
        if (used < capacity)
            break;
        const std::size_t larger = capacity * 2;
        std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[larger]);
        if (grown)
            std::memcpy(grown.get(), memory_.get(), used);
        memory_ = std::move(grown);
        capacity = larger;
    }
    size_ = used;
    std::fclose(file_);
    file_ = nullptr;
    return OpenResult::opened;
}

bool SourceFile::readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got)
{
    got = 0;
    if (offset >= size_ || count == 0)
        return false;
    const std::uint64_t available = size_ - offset;
    const std::size_t wanted = available < count ? static_cast<std::size_t>(available) : count;
    if (memory_) {
        std::memcpy(into, memory_.get() + offset, wanted);
        got = wanted;
        return false;
    }
    errno = 0;
    if (seekTo(file_, offset) != 0) {
        error_ = errno;
        return true;
    }
    got = std::fread(into, 1, wanted, file_);
    if (std::ferror(file_)) {
        error_ = errno;
        return true;
    }
    // A file that shrank since it was opened simply ends sooner.
    return false;
}
