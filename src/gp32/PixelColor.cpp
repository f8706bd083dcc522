// The colour of one pixel, for every depth.
#include "picture/Picture.h"

PixelColor Picture::colorAt(std::int32_t row, std::int32_t column) const
{
    const std::size_t offset =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) *
        static_cast<std::size_t>(bytesPerPixel);
    const std::uint8_t* pixel = pixels.data() + offset;
    if (palettized) {
        // One index byte per pixel at every palettized depth.
        const PaletteEntry& entry = palette[pixel[0]];
        return {entry.blue, entry.green, entry.red, 255};
    }
    switch (bitsPerPixel) {
    case 16: {
        const std::uint32_t word = std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8;
        return {wordChannels.blue.decode(word), wordChannels.green.decode(word), wordChannels.red.decode(word),
                wordChannels.alpha.decode(word)};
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
