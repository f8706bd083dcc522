// An output file written through one fixed buffer, filled and flushed in
// turn, that reports its failures on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class BufferedFile {
public:
    static constexpr std::size_t bufferBytes = std::size_t{256} << 10;

    BufferedFile() = default;
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;
    ~BufferedFile();

    // Creates or truncates `path` in binary mode; true on failure, reported.
    bool create(const char* path);

    // At least `bytes` (at most bufferBytes) of free room at the end of the
    // buffer, flushing first when needed; commit() then counts what was used.
    std::uint8_t* room(std::size_t bytes);
    void commit(std::size_t bytes) { used_ += bytes; }

    void write(const void* data, std::size_t size);

    // Flushes and closes; true unless every byte reached the file (reported).
    bool close();

private:
    void flush();
    void writeThrough(const std::uint8_t* data, std::size_t size);

    std::FILE* file_ = nullptr;
    const char* path_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    int failedWith_ = 0;  // errno of the first failed write, or -1 when unknown
};
