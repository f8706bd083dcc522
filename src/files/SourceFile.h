// The bytes of a source picture, read by position. A regular file is read
// where it lies; a source that cannot seek (a pipe, /dev/stdin from a pipe,
// a process substitution) is read into memory first, as far as its first
// bytes say it is worth reading, so that every reader sees the same bytes
// whatever the source is; or, for a reader that takes each byte once in
// order, read as it asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "files/FileIdentity.h"
#include "files/MappedRead.h"

// Opens `path` for reading in binary, as fopen(path, "rb") does (on Windows
// through its UTF-16 name: see WideName.h); nullptr with errno set when it
// cannot.
std::FILE* openForReading(const char* path);

// How much of a source that cannot seek is to be read, decided from its
// first `count` bytes (at most streamHeadBytes; fewer only when the stream
// ended sooner): the bytes worth holding, and how far its length is to be
// known (the bytes between are read and dropped, only counted). A stream
// that is no picture at all is worth no more than its head; one whose header
// says where its bytes end, no more than that. UINT64_MAX: every byte up to
// the limit. A stream whose reader takes every byte once, front to back,
// can be read `inOrder` instead: nothing past its head is held, and each
// read takes the stream's next bytes as it asks for them.
struct StreamPlan {
    std::uint64_t hold;
    std::uint64_t count;  // at least `hold`
    bool inOrder = false;
};
using StreamExtent = StreamPlan (*)(const std::uint8_t* head, std::size_t count);

// The first bytes of a stream, read before anything more: enough for the
// header of every format the rule looks at.
constexpr std::size_t streamHeadBytes = 64;

class SourceFile {
public:
    enum class OpenResult { opened, cannotOpen, cannotRead, streamTooLong };

    SourceFile() = default;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    // A source moved away leaves one that holds nothing.
    SourceFile(SourceFile&& other) noexcept;
    ~SourceFile();

    // Opens `path` and prints nothing: the caller words each failure
    // (cannotOpen and cannotRead leave the system's errno in lastError()).
    // streamTooLong: the source could not seek and delivered more than
    // `streamLimit` bytes; the first of them stay readable, so that the
    // caller can say what the header claimed, and tooLong() is true.
    // `extent`, when given, is asked after the stream's first bytes how much
    // of it to read: whatever the stream would deliver after is never read.
    [[nodiscard]] OpenResult open(const char* path, std::uint64_t streamLimit, StreamExtent extent = nullptr);

    // The same for a stream that is already open (it is closed with this
    // source): standard input, or a stream opened in a way open() does not.
    [[nodiscard]] OpenResult adopt(std::FILE* file, std::uint64_t streamLimit, StreamExtent extent = nullptr);

    // The length of the source in bytes (for a stream, as far as it was
    // read or counted: bytes only counted read as the end of the source).
    std::uint64_t size() const { return size_; }

    // Reads up to `count` bytes at `offset` into `into`; `got` is how many
    // were there, fewer only at the end of the source. True when the system
    // failed the read (errno in lastError()); the caller says so. A stream
    // read in order gives its head again, and otherwise only bytes at or
    // after those it gave last (ESPIPE before them).
    [[nodiscard]] bool readAt(std::uint64_t offset, void* into, std::size_t count, std::size_t& got);

    // The bytes of a source held in memory, nullptr for a regular file.
    const std::uint8_t* memory() const { return inOrder_ ? nullptr : memory_.get(); }

    // Maps a regular file whole, so that its bytes can be had where they lie
    // without a copy; true when that cannot be done (a source in memory needs
    // none). Its bytes must then be read only through readMapped().
    [[nodiscard]] bool mapWhole() { return !file_ || inOrder_ || mapping_.map(file_.get(), size_); }
    // The mapped bytes, nullptr until mapWhole() succeeded.
    const std::uint8_t* mapped() const { return mapping_.data(); }

    // Asks the system again about the file read where it lies: true when it
    // is no longer as long as when it was opened, or no longer that file
    // (or the system cannot tell). A read of the mapping that ran while
    // another program cut the file finds zeros, not a fault, where the cut
    // falls inside the last page; only this look afterwards tells. A source
    // held in memory cannot change.
    [[nodiscard]] bool checkUnchanged() const;

    bool tooLong() const { return tooLong_; }
    int lastError() const { return error_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    struct MemoryFree {
        void operator()(std::uint8_t* bytes) const;
    };

    [[nodiscard]] OpenResult readStream(std::uint64_t streamLimit, StreamExtent extent);
    [[nodiscard]] bool readInOrder(std::uint64_t offset, std::uint8_t* into, std::size_t count, std::size_t& got);
    [[nodiscard]] bool growTo(std::size_t capacity);

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::unique_ptr<std::uint8_t, MemoryFree> memory_;
    MappedFile mapping_;
    std::uint64_t size_ = 0;
    FileIdentity identity_;
    std::uint64_t held_ = 0;  // of a stream, the bytes in memory_
    // A stream read in order: the offset of the next byte it delivers.
    bool inOrder_ = false;
    std::uint64_t position_ = 0;
    bool tooLong_ = false;
    int error_ = 0;
};
