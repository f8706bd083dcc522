// Bytes taken one at a time from wherever they come, a block at a time.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteStream {
public:
    virtual ~ByteStream() = default;

    // The next byte, or -1 once the bytes have run out.
    int next()
    {
        if (at_ == end_ && !refill())
            return -1;
        return *at_++;
    }

protected:
    // Points at_ and end_ at the next block; false when there is none.
    virtual bool refill() = 0;

    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// The bytes of a block of memory.
class MemoryByteStream final : public ByteStream {
public:
    MemoryByteStream(const std::uint8_t* bytes, std::size_t count)
    {
        at_ = bytes;
        end_ = bytes + count;
    }

private:
    bool refill() override { return false; }
};
