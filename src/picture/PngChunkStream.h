// The bytes of a PNG file as its decoder is given them: every chunk but the
// ancillary ones the converter has no use for (text, profiles, dates, any
// private chunk), which are passed over where they lie, unread. A 4 MB file
// of compressed text chunks would otherwise be inflated into gigabytes
// before its first pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/SourceFile.h"

class PngChunkStream {
public:
    explicit PngChunkStream(SourceFile& source) : source_(source) {}
    PngChunkStream(const PngChunkStream&) = delete;
    PngChunkStream& operator=(const PngChunkStream&) = delete;

    enum class Result { read, ended, failed };

    // The next `length` bytes, in order. `ended`: the file ends before them
    // (what it held of them is in `into`); `failed`: the system failed a
    // read (errno in the source's lastError()).
    Result read(std::uint8_t* into, std::size_t length);

    // Whether a chunk of this type is handed on: the critical ones (the
    // decoder refuses those it does not know), and tRNS, whose transparency
    // the converter keeps.
    static bool handedOn(const std::uint8_t (&type)[4]);

private:
    static constexpr std::size_t blockBytes = std::size_t{64} << 10;
    static constexpr std::uint64_t signatureBytes = 8;
    static constexpr std::uint64_t chunkFrameBytes = 12;  // length, type, and the checksum after the data
    static constexpr std::uint32_t longestChunk = 0x7FFFFFFF;

    [[nodiscard]] bool startChunk();
    [[nodiscard]] bool copy(std::uint64_t offset, std::uint8_t* into, std::size_t count, std::size_t& got);

    SourceFile& source_;
    std::uint64_t next_ = 0;  // the file offset of the next byte handed on
    // What is left to hand on of the signature or the chunk being read.
    std::uint64_t left_ = signatureBytes;
    bool firstChunkSeen_ = false;
    // The block last read from the file, and where it starts.
    std::uint64_t blockStart_ = 0;
    std::size_t held_ = 0;
    std::uint8_t block_[blockBytes];
};
