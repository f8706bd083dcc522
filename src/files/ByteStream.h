// Bytes taken one at a time from wherever they come, a block at a time.
#pragma once

#include <cstdint>

class ByteStream {
public:
    virtual ~ByteStream() = default;

    // The next byte, or -1 once the bytes have run out.
    int next()
    {
        if (at_ == end_ && refill())
            return -1;
        return *at_++;
    }

protected:
    // Points at_ and end_ at the next block; true when there is none.
    [[nodiscard]] virtual bool refill() = 0;

    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};
