// A file written through one fixed buffer, filled and flushed in turn; the
// owner says in its own words what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// How a program reports a file it could not create or write in full; `error`
// is the errno of the failure, 0 when the system gave none.
struct WriteComplaints {
    void (*cannotOpen)(const char* path, int error);
    void (*cannotWrite)(const char* path, int error);
};

class BufferedWriter {
public:
    static constexpr std::size_t bufferBytes = std::size_t{256} << 10;

    enum class Mode { binary, text };

    explicit BufferedWriter(const WriteComplaints& complaints) : complaints_(complaints) {}
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;
    ~BufferedWriter();

    // Creates or truncates `path`; complains and returns false when it cannot.
    bool open(const char* path, Mode mode);

    // At least `bytes` (at most bufferBytes) of free room at the end of the
    // buffer, flushing first when needed; commit() then counts what was used.
    std::uint8_t* room(std::size_t bytes);
    void commit(std::size_t bytes) { used_ += bytes; }

    void write(const void* data, std::size_t size);

    // True once a write has failed: the rest of the output is then dropped.
    bool failed() const { return error_ != noError; }

    // Flushes and closes; complains and returns false unless every byte
    // reached the file.
    bool close();

private:
    static constexpr int noError = -1;

    void flush();
    void writeThrough(const std::uint8_t* data, std::size_t size);
    void fail();

    const WriteComplaints& complaints_;
    std::FILE* file_ = nullptr;
    const char* path_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    int error_ = noError;  // errno of the first failed write or close
};
