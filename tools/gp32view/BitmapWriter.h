// Writes what the viewer decoded as an uncompressed bitmap: the 14-byte file
// header, the 40-byte information header, the palette of an 8-bit picture,
// then the rows bottom row first, each padded to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/PictureLimits.h"

// Pixel data above this many bytes is refused: the bitmap's size fields are
// 32 bits wide, and many readers take them as signed. It is the converter's
// own limit, so that whatever the viewer writes the converter reads back.
constexpr std::uint64_t largestPixelDataBytes = largestPictureBytes;

// The bytes of pixel data a bitmap of this size stores, fill bytes included.
constexpr std::uint64_t storedPixelBytes(std::uint64_t width, std::uint64_t height, unsigned bitsPerPixel)
{
    return (width * (bitsPerPixel / 8) + 3) / 4 * 4 * height;
}

// GP32 words, top row first, written as a 32-bit bitmap.
struct RawImage {
    const std::uint8_t* words;  // 2 bytes per pixel, little-endian
    std::int32_t width;
    std::int32_t height;
};

// Palette indices, top row first, with the 512-byte GP32 palette file.
struct IndexedImage {
    const std::uint8_t* indices;
    std::int32_t width;
    std::int32_t height;
    const std::uint8_t* gp32Palette;  // 256 little-endian words
};

// Both return true on failure, after reporting it on standard error. The
// caller keeps storedPixelBytes() within largestPixelDataBytes.
[[nodiscard]] bool writeBitmap(const char* path, const RawImage& picture);
[[nodiscard]] bool writeBitmap(const char* path, const IndexedImage& picture);
