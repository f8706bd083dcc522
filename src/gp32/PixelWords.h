// The two layouts of pixels the colour reducer reads: 3 bytes a pixel (blue,
// green, red, opaque, as 24-bit rows are stored) or 4 (blue, green, red,
// alpha, as 32-bit rows and PixelColor are); other depths are decoded into
// the second first (ColorDecoder).
#pragma once

#include <cstddef>
#include <cstdint>

// A pixel as the word blue | green << 8 | red << 16 | alpha << 24.
template <int pixelBytes>
inline std::uint32_t pixelWord(const std::uint8_t* pixel)
{
    static_assert(pixelBytes == 3 || pixelBytes == 4, "3 or 4 bytes a pixel");
    const std::uint32_t alpha = pixelBytes == 4 ? std::uint32_t{pixel[pixelBytes == 4 ? 3 : 0]} : 255u;
    return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16 | alpha << 24;
}

// Above 128 in the top byte: the pixel is opaque.
constexpr bool opaqueWord(std::uint32_t word) { return word >= 0x81000000u; }

// The cell of the word's colour (see ColorHistogram.h), and its place among
// the 512 colours of the cell.
constexpr std::uint32_t cellOfWord(std::uint32_t word)
{
    return (word >> 9 & 0x7C00u) | (word >> 6 & 0x3E0u) | (word >> 3 & 0x1Fu);
}
constexpr std::uint32_t placeInCell(std::uint32_t word)
{
    return (word >> 10 & 0x1C0u) | (word >> 5 & 0x38u) | (word & 7u);
}
