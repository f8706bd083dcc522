// An output file written through one fixed buffer, filled and flushed in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class OutputFile {
public:
    static constexpr std::size_t bufferBytes = std::size_t{256} << 10;

    enum class Mode { binary, text };

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates or truncates `path`; prints the converter's complaint and
    // returns false when it cannot.
    bool open(const char* path, Mode mode);

    // At least `bytes` (at most bufferBytes) of free room at the end of the
    // buffer, flushing first when needed; commit() then counts what was used.
    std::uint8_t* room(std::size_t bytes);
    void commit(std::size_t bytes) { used_ += bytes; }

    void write(const void* data, std::size_t size);

    // True once a write has failed: the rest of the output is then dropped.
    bool failed() const { return failed_; }

    // Flushes and closes; prints the converter's complaint and returns false
    // unless every byte reached the file.
    bool close();

private:
    void flush();
    void writeThrough(const std::uint8_t* data, std::size_t size);

    std::FILE* file_ = nullptr;
    const char* path_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};
