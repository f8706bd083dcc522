// The colour of one pixel, for every depth.
#include "gp32/PixelColor.h"

#include <cstddef>

PixelColor colorAt(const PixelFormat& format, const std::uint8_t* pixel)
{
    if (format.palette != nullptr) {
        // One index byte per pixel at every palettized depth.
        const PaletteEntry& entry = format.palette[pixel[0]];
        return {entry.blue, entry.green, entry.red, format.entryAlpha(pixel[0])};
    }
    switch (format.bitsPerPixel) {
    case 16: {
        const WordChannels& channels = format.wordChannels;
        const std::uint32_t word = std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8;
        return {channels.blue.decode(word), channels.green.decode(word), channels.red.decode(word),
                channels.alpha.decode(word)};
    }
    case 24:
        return {pixel[0], pixel[1], pixel[2], 255};
    case 32:
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    default:
        // The reader takes no other depth; a picture made some other way
        // comes out black.
        return {0, 0, 0, 255};
    }
}

PixelColor colorAt(const Picture& picture, std::int32_t row, std::int32_t column)
{
    std::size_t storedRow = 0;
    std::size_t storedColumn = 0;
    picture.orientation.storedPlace(static_cast<std::size_t>(row), static_cast<std::size_t>(column),
                                    static_cast<std::size_t>(picture.storedWidth()),
                                    static_cast<std::size_t>(picture.storedHeight()), storedRow, storedColumn);
    const std::size_t offset = storedRow * picture.rowBytes() + storedColumn * static_cast<std::size_t>(picture.bytesPerPixel);
    return colorAt(picture.format(), picture.pixels.data() + offset);
}
