// Rows of 1-, 2- and 4-bit indices, the first pixel in the most significant
// bits of the first byte, spread out to one index byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

// Unpacks the `count` pixels that start at the first bit of `packed`.
void unpackIndices(const std::uint8_t* packed, std::uint8_t* indices, std::size_t count, int bitsPerPixel);
