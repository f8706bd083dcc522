// Pictures filled with noise, built in memory for the micro-benchmarks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "picture/Picture.h"

// Steps a splitmix64 generator from the seed and copies out eight bytes a step, so a benchmark
// meets the same data on each run. noisePicture draws both its pixels and its palette from it,
// under separate seeds.
inline void fillWithNoise(std::uint8_t* bytes, std::size_t size, std::uint64_t seed)
{
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The last word is cut to what is left: a size of 13 takes 8 bytes, then 5, and nothing
        // lands past the end.
        std::memcpy(bytes + i, &z, size - i < 8 ? size - i : 8);
    }
}

// A picture as loadBitmap leaves it; at 8 bits with a palette of noise.
inline Picture noisePicture(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bitsPerPixel;
    // Rounds up to whole bytes: 8 bits give 1, 24 give 3.
    picture.bytesPerPixel = (bitsPerPixel + 7) / 8;
    picture.palettized = bitsPerPixel <= 8;
    // A true result counts as failure, and there is no picture to measure without the buffer.
    if (picture.pixels.allocate(picture.rowBytes() * std::size_t(height)))
        std::abort();
    fillWithNoise(picture.pixels.data(), picture.pixels.size(), 0x5EED0000u + std::uint64_t(bitsPerPixel));
    if (picture.palettized) {
        picture.colorCount = 256;
        picture.palette = std::make_unique<PaletteEntry[]>(paletteEntryCount);
        fillWithNoise(reinterpret_cast<std::uint8_t*>(picture.palette.get()), paletteEntryCount * sizeof(PaletteEntry), 7);
    }
    return picture;
}
