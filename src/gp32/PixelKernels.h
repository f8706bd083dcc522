// Runs of 24-bit pixels turned into colour words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"

// `pixels` holds `count` pixels of 3 bytes, blue, green, red; `words` gets
// one value per pixel. The two ranges must not overlap.
void encodeBgrRun(Gp32Encoding, const std::uint8_t* pixels, std::uint16_t* words, std::size_t count);
void encodeBgrRun(Rgb565Encoding, const std::uint8_t* pixels, std::uint16_t* words, std::size_t count);

// Any other encoding: the same loop, compiled for the baseline only.
template <typename Encoding>
void encodeBgrRun(Encoding, const std::uint8_t* pixels, std::uint16_t* words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        words[i] = Encoding::encode(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2], 255);
}
