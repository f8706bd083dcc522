// The bytes of a source picture, read by position. A regular file is read
// where it lies; a source that cannot seek (a pipe, /dev/stdin from a pipe,
// a process substitution) is read whole into memory first, so that every
// reader sees the same bytes whatever the source is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class SourceFile {
public:
    // A pipe is read whole into memory up to this many bytes: the largest
    // picture, 2^31-1 bytes of pixels, plus room for headers and palettes.
    static constexpr std::uint64_t largestStreamBytes = 0x7FFFFFFFull + (std::uint64_t{64} << 20);

    enum class OpenResult { opened, cannotOpen, cannotRead, streamTooLong };

    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    // Opens `path` and prints nothing: the caller words each failure
    // (cannotRead leaves the system's errno in lastError()).
    [[nodiscard]] OpenResult open(const char* path);

    // The length of the source in bytes.
    std::uint64_t size() const { return size_; }

    // Reads up to `count` bytes at `offset` into `into`; `got` is how many
    // were there, fewer only at the end of the source. True when the system
    // failed the read (errno in lastError()); the caller says so.
    [[nodiscard]] bool readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got);

    // The bytes of a source held in memory, nullptr for a regular file.
    const std::uint8_t* memory() const { return memory_.get(); }

    int lastError() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    std::unique_ptr<std::uint8_t[]> memory_;
    std::uint64_t size_ = 0;
    int error_ = 0;
};
