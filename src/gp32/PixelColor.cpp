// The colour of one pixel, for every depth.
#include "picture/Picture.h"

PixelColor Picture::colorAt(std::int32_t row, std::int32_t column) const
{
    const std::size_t offset =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) *
        static_cast<std::size_t>(bytesPerPixel);
    const std::uint8_t* pixel = pixels.data() + offset;
    switch (bitsPerPixel) {
    case 8: {
        const PaletteEntry& entry = palette[pixel[0]];
        return {entry.blue, entry.green, entry.red, paletteEntryAlpha(pixel[0])};
    }
    case 24:
        return {pixel[0], pixel[1], pixel[2], 255};
    case 32:
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    default:
        return {0, 0, 0, 255};
    }
}
