// Codes of the stream, in pairs of bytes:
//   n > 0, v     n pixels: all v (8 bits), or v's high and low nibbles in turn (4 bits)
//   0, 0         end of the row: the start of the next one
//   0, 1         end of the picture
//   0, 2, dx, dy a move dx pixels right and dy rows on
//   0, n >= 3    n literal indices (bytes or nibbles, high nibble first),
//                padded to an even number of bytes
#include "picture/BitmapRunLength.h"

#include <algorithm>
#include <cstring>

namespace {

// The position: `column` is never past `width`, so that a run, a literal
// run or a move past the end of the row leaves it exactly at the end, where
// every further pixel of the row is dropped.
class Painter {
public:
    Painter(std::uint8_t* indices, std::size_t width, std::size_t height)
        : indices_(indices), width_(width), height_(height)
    {
    }

    bool pastLastRow() const { return row_ >= height_; }

    void run(std::size_t count, std::uint8_t value, RunLengthDepth depth)
    {
        const std::size_t painted = std::min(count, width_ - column_);
        std::uint8_t* at = indices_ + row_ * width_ + column_;
        if (depth == RunLengthDepth::eightBits) {
            std::memset(at, value, painted);
        } else {
            const std::uint8_t pair[2] = {static_cast<std::uint8_t>(value >> 4),
                                          static_cast<std::uint8_t>(value & 0x0F)};
            for (std::size_t i = 0; i < painted; ++i)
                at[i] = pair[i & 1];
        }
        column_ += painted;
    }

    void literal(std::uint8_t index)
    {
        if (column_ < width_)
            indices_[row_ * width_ + column_++] = index;
    }

    void endRow()
    {
        column_ = 0;
        ++row_;
    }

    void move(std::size_t right, std::size_t up)
    {
        column_ += std::min(right, width_ - column_);
        row_ += up;  // at most 255 a move: no overflow
    }

private:
    std::uint8_t* indices_;
    std::size_t width_;
    std::size_t height_;
    std::size_t column_ = 0;
    std::size_t row_ = 0;
};

// A literal run of `count` indices and its padding; true when the stream
// ran out in it.
[[nodiscard]] bool readLiteral(ByteStream& stream, RunLengthDepth depth, std::size_t count, Painter& painter)
{
    const std::size_t bytes = depth == RunLengthDepth::eightBits ? count : (count + 1) / 2;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int byte = stream.next();
        if (byte < 0)
            return true;
        if (depth == RunLengthDepth::eightBits) {
            painter.literal(static_cast<std::uint8_t>(byte));
        } else {
            painter.literal(static_cast<std::uint8_t>(byte >> 4));
            if (2 * i + 1 < count)
                painter.literal(static_cast<std::uint8_t>(byte & 0x0F));
        }
    }
    return bytes % 2 != 0 && stream.next() < 0;
}

}  // namespace

RunLengthEnd decodeBitmapRunLength(ByteStream& stream, RunLengthDepth depth, std::size_t width, std::size_t height,
                                   std::uint8_t* indices)
{
    if (width == 0 || height == 0)
        return RunLengthEnd::complete;
    Painter painter(indices, width, height);
    while (!painter.pastLastRow()) {
        const int count = stream.next();
        const int value = count < 0 ? -1 : stream.next();
        if (value < 0)
            return RunLengthEnd::cutShort;
        if (count > 0) {
            painter.run(static_cast<std::size_t>(count), static_cast<std::uint8_t>(value), depth);
            continue;
        }
        switch (value) {
        case 0:
            painter.endRow();
            break;
        case 1:
            return RunLengthEnd::complete;
        case 2: {
            const int right = stream.next();
            const int up = right < 0 ? -1 : stream.next();
            if (up < 0)
                return RunLengthEnd::cutShort;
            painter.move(static_cast<std::size_t>(right), static_cast<std::size_t>(up));
            break;
        }
        default:
            if (readLiteral(stream, depth, static_cast<std::size_t>(value), painter))
                return RunLengthEnd::cutShort;
            break;
        }
    }
    return RunLengthEnd::complete;
}
