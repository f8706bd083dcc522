// How the stored bytes of a pixel give its colour.
#pragma once

#include <cstdint>

// One palette entry, in the byte order a bitmap stores it.
struct PaletteEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t reserved;
};

constexpr int paletteEntryCount = 256;

// The colour of one pixel, whatever the depth of the picture.
struct PixelColor {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t alpha;
};

// What a reader of the pixel bytes needs besides the bytes themselves.
struct PixelFormat {
    std::int32_t bitsPerPixel = 0;
    std::int32_t bytesPerPixel = 0;
    // 256 entries for a palettized picture, nullptr for any other.
    const PaletteEntry* palette = nullptr;
};
