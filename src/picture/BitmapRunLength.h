// The run-length compressions of 8-bit and 4-bit bitmaps, decoded into one
// index byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/ByteStream.h"

enum class RunLengthDepth { eightBits, fourBits };

enum class RunLengthEnd {
    complete,  // the end-of-picture escape, or a position past the last row
    cutShort,  // the bytes ran out while the position was still inside the picture
};

// Paints `indices`, `width` x `height` bytes with the rows in stream order
// (bottom row first), from `stream`. Pixels the stream never paints keep
// their value, so the caller zeroes the buffer first. Runs and literal runs
// that would pass the end of their row are cut there; a move past the end of
// a row leaves the position past it, and what that row still gets is
// dropped until an end of row. Nothing outside the buffer is ever written,
// whatever the stream says.
RunLengthEnd decodeBitmapRunLength(ByteStream& stream, RunLengthDepth depth, std::size_t width, std::size_t height,
                                   std::uint8_t* indices);
