// The colour of one pixel, for every depth: the one definition that every
// encoder of the converter follows (the block loops of PixelEncoder for 24
// and 32 bits are held to it by the tests).
#pragma once

#include <cstdint>

#include "files/ByteOrder.h"
#include "picture/PixelFormat.h"

// The colour of palette entry `index` of a palettized picture.
inline PixelColor colorOfEntry(const PixelFormat& format, std::uint8_t index)
{
    const PaletteEntry& entry = format.palette[index];
    return {entry.blue, entry.green, entry.red, format.entryAlpha(index)};
}

// The colour of a 16- or 32-bit pixel word read by its masks.
inline PixelColor colorOfWord(const WordChannels& channels, std::uint32_t word)
{
    return {channels.blue.decode(word), channels.green.decode(word), channels.red.decode(word),
            channels.alpha.decode(word)};
}

// The blue, green, red and alpha bytes of the pixel whose stored bytes start
// at `pixel`.
inline PixelColor colorAt(const PixelFormat& format, const std::uint8_t* pixel)
{
    // One index byte per pixel at every palettized depth.
    if (format.palette != nullptr)
        return colorOfEntry(format, pixel[0]);
    switch (format.bitsPerPixel) {
    case 16:
        return colorOfWord(format.wordChannels, readU16LE(pixel));
    case 24:
        return {pixel[0], pixel[1], pixel[2], 255};
    case 32:
        switch (format.words32) {
        case Words32::blueGreenRedAlpha:
            return {pixel[0], pixel[1], pixel[2], pixel[3]};
        case Words32::blueGreenRedOpaque:
            return {pixel[0], pixel[1], pixel[2], 255};
        case Words32::byMasks:
            break;
        }
        return colorOfWord(format.wordChannels, readU32LE(pixel));
    default:
        // The reader takes no other depth; a picture made some other way
        // comes out black.
        return {0, 0, 0, 255};
    }
}
