// A file written through one fixed buffer, filled and flushed in turn; the
// owner says in its own words what went wrong. Every output of the converter
// and of the viewer goes through here, and so reaches the disk whole or not
// at all (see TargetFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "files/TargetFile.h"

// How a program reports a file it could not create or write in full; `error`
// is the errno of the failure. Each names the target as the user gave it;
// sameFile() also names the file of the run (an input, or an output already
// in place) that the target turned out to be at the last moment.
struct WriteComplaints {
    void (*cannotOpen)(const char* path, int error);
    void (*cannotWrite)(const char* path, int error);
    void (*sameFile)(const char* path, const char* other);
};

class BufferedWriter {
public:
    static constexpr std::size_t bufferBytes = std::size_t{256} << 10;

    using Mode = TargetFile::Mode;

    explicit BufferedWriter(const WriteComplaints& complaints) : complaints_(complaints) {}
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;
    // An output left unfinished is discarded: the target stays as it was.
    ~BufferedWriter() = default;

    // Starts the output that will replace `path`; complains and returns true
    // when it cannot.
    [[nodiscard]] bool create(const char* path, Mode mode);

    // At least `bytes` (at most bufferBytes) of free room at the end of the
    // buffer, flushing first when needed; commit() then counts what was used.
    std::uint8_t* room(std::size_t bytes);
    void commit(std::size_t bytes) { used_ += bytes; }

    void write(const void* data, std::size_t size);

    // True once a write has failed: the rest of the output is then dropped.
    bool failed() const { return error_ != noError; }

    // Flushes, closes and puts the file in place of the target; complains and
    // returns true unless every byte got there, leaving the target as it was.
    [[nodiscard]] bool finish();

    // Drops the output without a word: the target stays as it was.
    void discard();

private:
    static constexpr int noError = -1;

    void flush();
    void writeThrough(const std::uint8_t* data, std::size_t size);
    void fail();

    const WriteComplaints& complaints_;
    TargetFile target_;
    const char* path_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    int error_ = noError;  // errno of the first failed write or close
};
