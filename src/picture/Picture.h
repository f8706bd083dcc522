// The one picture of a run: pixels, palette and dimensions, with every
// operation the converter applies to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/PixelBuffer.h"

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

// Operations that can fail return true on failure, after printing their own
// message on standard output.
struct Picture {
    // Rows one after another with no gap, in the order the file stores them
    // (bottom row first for an ordinary bitmap); each pixel as the file
    // stores its bytes.
    PixelBuffer pixels;
    // 256 entries exactly when `palettized`, whatever `colorCount` says.
    std::unique_ptr<PaletteEntry[]> palette;
    // 256 alpha values, one per palette entry, only for a source that gives
    // its palette transparency (a PNG with a tRNS chunk); without them every
    // entry is opaque. A bitmap's reserved byte is never taken for alpha.
    std::unique_ptr<std::uint8_t[]> paletteAlpha;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t colorCount = 0;  // only for the loading message
    bool palettized = false;

    // Reads an uncompressed bitmap or a PNG; true when the file cannot be
    // opened or is refused.
    bool loadBitmap(const char* path);

    void flipX();
    void flipY();
    // A quarter turn needs a second buffer as large as the first; true when it
    // cannot be had (message printed, picture unchanged).
    bool rotateLeft();
    bool rotateRight();

    PixelColor colorAt(std::int32_t row, std::int32_t column) const;
    std::uint8_t paletteEntryAlpha(std::uint8_t index) const { return paletteAlpha ? paletteAlpha[index] : 255; }
    std::size_t pixelCount() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    std::size_t rowBytes() const
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    }

    bool saveGp32(const char* path) const;
    bool saveCSource(const char* path, const char* name) const;
    bool saveIndexed(const char* path, bool runLength) const;
    bool savePalette(const char* path) const;
    bool writeGp32Palette(const char* path) const;
};
