#include "gp32view/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <filesystem>

#include "gp32view/Complain.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Grows the buffer to `capacity`, keeping its first `used` bytes.
bool grow(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t used, std::size_t capacity)
{
    std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[capacity]);
    if (!larger)
        return false;
    if (used > 0)
        std::memcpy(larger.get(), buffer.get(), used);
    buffer = std::move(larger);
    return true;
}

}  // namespace

bool readWholeFile(const char* path, std::size_t largestSize, WholeFile& file)
{
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(path, "rb"));
    if (!stream) {
        complain("cannot open '%s': %s", path, std::strerror(errno));
        return true;
    }

    // One byte beyond the expected length, so that a single read both takes
    // the whole file and sees its end.
    std::error_code error;
    const std::uintmax_t knownSize = std::filesystem::file_size(path, error);
    std::size_t capacity;
    if (!error && knownSize > largestSize) {
        complain("'%s' is too large: %ju bytes, at most %zu", path, knownSize, largestSize);
        return true;
    }
    if (!error)
        capacity = static_cast<std::size_t>(knownSize) + 1;
    else
        capacity = std::size_t{1} << 16;

    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t used = 0;
    if (!grow(buffer, 0, capacity)) {
        complain("not enough memory to read '%s'", path);
        return true;
    }
    for (;;) {
        used += std::fread(buffer.get() + used, 1, capacity - used, stream.get());
        if (std::ferror(stream.get())) {
            complain("cannot read '%s': %s", path, std::strerror(errno));
            return true;
        }
        if (used > largestSize) {
            complain("'%s' is too large: more than %zu bytes", path, largestSize);
            return true;
        }
        if (used < capacity)
            break;  // end of file
        // The file is longer than it said (or its length was unknown).
        const std::size_t next = capacity <= largestSize / 2 ? capacity * 2 : largestSize + 1;
        if (!grow(buffer, used, next)) {
            complain("not enough memory to read '%s'", path);
            return true;
        }
        capacity = next;
    }
    file.bytes = std::move(buffer);
    file.size = used;
    return false;
}
