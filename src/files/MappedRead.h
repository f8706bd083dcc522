// A source file mapped into memory, and reads from the mapping that survive
// the file being cut short meanwhile. Touching a mapped page past the end of
// a file that another program truncated raises SIGBUS, which would end the
// run; every read of the mapping goes through readMapped(), which turns that
// signal into a failure the caller reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    ~MappedFile();

    // Maps the first `size` bytes of `file` for reading. True when it cannot
    // be done here (no mapping on this system, or the system refused): the
    // caller then reads the file as usual.
    [[nodiscard]] bool map(std::FILE* file, std::uint64_t size);

    const std::uint8_t* data() const { return data_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// Runs work(context), which reads a mapping. True when the mapping failed
// under it (the file was cut short): `work` was then stopped part way, and
// whatever it wrote is to be dropped.
//
// `work` is left by siglongjmp when that happens: nothing on its stack is
// unwound. It must hold no object with a destructor (no owned memory, no
// lock, no open file) and change nothing that outlives it but plain bytes
// the caller drops; everything it needs is made before and freed after.
[[nodiscard]] bool readMapped(void (*work)(void*), void* context);
