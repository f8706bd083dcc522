// The bytes of a block of memory as a byte stream, for feeding a decoder
// bytes a test has made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/ByteStream.h"

// The bytes of a block of memory.
class MemoryByteStream final : public ByteStream {
public:
    MemoryByteStream(const std::uint8_t* bytes, std::size_t count)
    {
        at_ = bytes;
        end_ = bytes + count;
    }

private:
    bool refill() override { return true; }
};
