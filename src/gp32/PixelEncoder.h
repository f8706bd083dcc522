// Turns runs of pixels into colour values, a whole run at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"
#include "picture/Picture.h"

// Gives the same values as encoding colorAt() pixel by pixel, with one tight
// loop per depth so that the compiler can vectorise it. Pixels are numbered
// through the whole buffer, rows in buffer order.
template <typename Encoding>
class PixelEncoder {
public:
    explicit PixelEncoder(const Picture& picture) : picture_(picture)
    {
        if (picture.bitsPerPixel == 8) {
            for (int index = 0; index < paletteEntryCount; ++index) {
                const PaletteEntry& entry = picture.palette[index];
                lookup_[index] = Encoding::encode(entry.blue, entry.green, entry.red, 255);
            }
        }
    }

    // Calls sink(i, value) for i = 0 .. count-1, the value of pixel first + i.
    template <typename Sink>
    void encode(std::size_t first, std::size_t count, Sink&& sink) const
    {
        const std::uint8_t* bytes = picture_.pixels.data();
        switch (picture_.bitsPerPixel) {
        case 8: {
            const std::uint8_t* source = bytes + first;
            for (std::size_t i = 0; i < count; ++i)
                sink(i, lookup_[source[i]]);
            return;
        }
        case 24: {
            const std::uint8_t* source = bytes + 3 * first;
            for (std::size_t i = 0; i < count; ++i)
                sink(i, Encoding::encode(source[3 * i], source[3 * i + 1], source[3 * i + 2], 255));
            return;
        }
        case 32: {
            const std::uint8_t* source = bytes + 4 * first;
            for (std::size_t i = 0; i < count; ++i)
                sink(i, Encoding::encode(source[4 * i], source[4 * i + 1], source[4 * i + 2], source[4 * i + 3]));
            return;
        }
        default: {
            const std::uint16_t fixed = Encoding::encode(0, 0, 0, 255);
            for (std::size_t i = 0; i < count; ++i)
                sink(i, fixed);
            return;
        }
        }
    }

private:
    const Picture& picture_;
    std::uint16_t lookup_[paletteEntryCount] = {};
};
