// What becomes of a row that libspng has decoded, so that it holds the
// picture's own pixels: blue before red, one index byte per pixel, 8 bits a
// channel.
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

// 16-bit samples as the file holds them (libspng's own format: two bytes
// each, the high one first), `channels` a pixel: grey, grey and alpha, RGB,
// or RGBA. Each becomes its high byte, in blue, green, red order, grey spread
// to all three, then alpha: the file's own, or, when the picture has a tRNS
// colour (`transparent`, laid out as a pixel's samples, nullptr without
// one), 0 for a pixel whose samples are exactly that colour and 255 for any
// other. So a pixel takes 3 bytes in `row` for grey or RGB without a tRNS
// colour, 4 otherwise.
void takeHighBytes(const std::uint8_t* samples, unsigned channels, const std::uint8_t* transparent,
                   std::uint8_t* row, const RowPixels& pixels);
