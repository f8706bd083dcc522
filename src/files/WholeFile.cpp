#include "files/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <filesystem>

#include "files/RunFiles.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Grows the buffer to `capacity`, keeping its first `used` bytes; true when
// the memory cannot be had.
[[nodiscard]] bool grow(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t used, std::size_t capacity)
{
    std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[capacity]);
    if (!larger)
        return true;
    if (used > 0)
        std::memcpy(larger.get(), buffer.get(), used);
    buffer = std::move(larger);
    return false;
}

bool fail(WholeFileFailure& failure, WholeFileFailure::Kind kind, int error = 0)
{
    failure.kind = kind;
    failure.error = error;
    return true;
}

}  // namespace

bool readWholeFile(const char* path, std::size_t largestSize, WholeFile& file, WholeFileFailure& failure)
{
    failure = WholeFileFailure{};
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(path, "rb"));
    if (!stream)
        return fail(failure, WholeFileFailure::Kind::cannotOpen, errno);
    runfiles::noteInput(path, stream.get());

    // One byte beyond the expected length, so that a single read both takes
    // the whole file and sees its end.
    std::error_code error;
    const std::uintmax_t knownSize = std::filesystem::file_size(path, error);
    if (!error && knownSize > largestSize) {
        failure.sizeKnown = true;
        failure.size = knownSize;
        return fail(failure, WholeFileFailure::Kind::tooLarge);
    }
    std::size_t capacity = !error ? static_cast<std::size_t>(knownSize) + 1 : std::size_t{1} << 16;

    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t used = 0;
    if (grow(buffer, 0, capacity))
        return fail(failure, WholeFileFailure::Kind::noMemory);
    for (;;) {
        used += std::fread(buffer.get() + used, 1, capacity - used, stream.get());
        if (std::ferror(stream.get()))
            return fail(failure, WholeFileFailure::Kind::cannotRead, errno);
        if (used > largestSize)
            return fail(failure, WholeFileFailure::Kind::tooLarge);
        if (used < capacity)
            break;  // end of file
        // The file is longer than it said (or its length was unknown).
        const std::size_t next = capacity <= largestSize / 2 ? capacity * 2 : largestSize + 1;
        if (grow(buffer, used, next))
            return fail(failure, WholeFileFailure::Kind::noMemory);
        capacity = next;
    }
    file.bytes = std::move(buffer);
    file.size = used;
    return false;
}
