// How the stored bytes of a pixel give its colour.
#pragma once

#include <cstdint>

#include "picture/WordChannels.h"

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

// What a reader of the pixel bytes needs besides the bytes themselves. A
// palettized picture holds one index byte per pixel, whatever its depth; a
// 16-bit one its little-endian words; 24 bits the bytes blue, green, red;
// 32 bits its little-endian words, as `words32` says.
struct PixelFormat {
    std::int32_t bitsPerPixel = 0;
    std::int32_t bytesPerPixel = 0;
    // 256 entries for a palettized picture, nullptr for any other.
    const PaletteEntry* palette = nullptr;
    // Where the channels lie in the words of a 16-bit picture, and of a
    // 32-bit one read by its masks.
    WordChannels wordChannels = WordChannels::fiveFiveFive();
    Words32 words32 = Words32::blueGreenRedAlpha;
    // The alpha of each palette entry, for a source that gives its palette
    // transparency (a PNG with a tRNS chunk); nullptr: every entry is opaque.
    // A bitmap's reserved byte is never taken for alpha.
    const std::uint8_t* paletteAlpha = nullptr;

    std::uint8_t entryAlpha(std::uint8_t index) const { return paletteAlpha != nullptr ? paletteAlpha[index] : 255; }
};
