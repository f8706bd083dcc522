#include "picture/PngChunkStream.h"

#include <algorithm>
#include <cstring>


namespace {

bool isLetter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           std::uint32_t{bytes[3]};
}

}  // namespace

bool PngChunkStream::handedOn(const std::uint8_t (&type)[4])
{
    // A type that is not four letters is damage the decoder is to see.
    for (std::uint8_t c : type)
        if (!isLetter(c))
            return true;
    const bool ancillary = (type[0] & 0x20) != 0;
    return !ancillary || std::memcmp(type, "tRNS", 4) == 0;
}

PngChunkStream::Result PngChunkStream::read(std::uint8_t* into, std::size_t length)
{
    while (length > 0) {
        if (left_ == 0 && startChunk())
            return Result::failed;
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, left_));
        std::size_t got = 0;
        if (copy(next_, into, wanted, got))
            return Result::failed;
        next_ += got;
        left_ -= got;
        into += got;
        length -= got;
        if (got < wanted)
            return Result::ended;
    }
    return Result::read;
}

// Passes over the chunks that are not handed on, up to the next one that
// is. The first chunk is always handed on: a file that does not start with
// its header is the decoder's to refuse. So is a chunk whose length is more
// than a chunk may hold, and whatever follows a chunk header the file cuts.
bool PngChunkStream::startChunk()
{
    for (;;) {
        std::uint8_t frame[8];
        std::size_t got = 0;
        if (copy(next_, frame, sizeof frame, got))
            return true;
        if (got < sizeof frame) {
            left_ = UINT64_MAX;
            return false;
        }
        const std::uint32_t length = bigEndian32(frame);
        const std::uint8_t type[4] = {frame[4], frame[5], frame[6], frame[7]};
        if (length > longestChunk) {
            left_ = UINT64_MAX;
            return false;
        }
        if (!firstChunkSeen_ || handedOn(type)) {
            firstChunkSeen_ = true;
            left_ = chunkFrameBytes + length;
            return false;
        }
        next_ += chunkFrameBytes + length;
    }
}

// Reads `count` bytes at `offset` through the block, or straight into
// `into` when they are a block or more and the block holds none of them.
bool PngChunkStream::copy(std::uint64_t offset, std::uint8_t* into, std::size_t count, std::size_t& got)
{
    got = 0;
    while (got < count) {
        const std::uint64_t at = offset + got;
        if (at >= blockStart_ && at < blockStart_ + held_) {
            const std::size_t from = static_cast<std::size_t>(at - blockStart_);
            const std::size_t n = std::min(count - got, held_ - from);
            std::memcpy(into + got, block_ + from, n);
            got += n;
            continue;
        }
        std::size_t read = 0;
        if (count - got >= blockBytes) {
            if (source_.readAt(at, into + got, count - got, read))
                return true;
            got += read;
            return false;
        }
        if (source_.readAt(at, block_, blockBytes, read))
            return true;
        blockStart_ = at;
        held_ = read;
        if (read == 0)
            return false;  // the end of the file
    }
    return false;
}
