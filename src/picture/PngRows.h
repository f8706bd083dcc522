// What becomes of a row that libspng has decoded, so that it holds the
// picture's own pixels: blue before red, one index byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

// The pixels of one row that a decoding step delivers: every pixel of a
// plain PNG's row, or those of one Adam7 pass, `step` apart from `first`.
struct RowPixels {
    std::size_t first;
    std::size_t step;
    std::size_t width;  // the whole row's
};

// The pixels of a row in pass 0-6 of an interlaced picture, or of any row
// of a plain one.
RowPixels rowPixels(bool interlaced, int pass, std::size_t width);

// libspng's RGB8 or RGBA8 pixels turned into blue, green, red (alpha), in place.
void swapRedAndBlue(std::uint8_t* row, std::size_t pixelBytes, const RowPixels& pixels);

// Palette indices of 1, 2 or 4 bits, packed from the high bits of each byte
// as the file stores them, spread into one byte each.
void unpackIndices(const std::uint8_t* packed, unsigned bitDepth, std::uint8_t* row, const RowPixels& pixels);
