// Runs of stored pixels of any depth turned into their colours, the same
// ones colorAt() gives pixel by pixel, a whole run at a time: what the colour
// reducer and error diffusion read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/PixelColor.h"
#include "picture/PixelFormat.h"

class ColorDecoder {
public:
    explicit ColorDecoder(const PixelFormat& format) : format_(format)
    {
        if (format.palette != nullptr) {
            for (int index = 0; index < paletteEntryCount; ++index) {
                const PaletteEntry& entry = format.palette[index];
                lookup_[index] = PixelColor{entry.blue, entry.green, entry.red,
                                            format.entryAlpha(static_cast<std::uint8_t>(index))};
            }
        }
    }

    // The colours of the `count` pixels stored one after another from `pixels`.
    void decode(const std::uint8_t* pixels, std::size_t count, PixelColor* colors) const
    {
        if (format_.palette != nullptr) {
            // One index byte per pixel at every palettized depth.
            for (std::size_t i = 0; i < count; ++i)
                colors[i] = lookup_[pixels[i]];
            return;
        }
        switch (format_.bitsPerPixel) {
        case 16: {
            const WordChannels channels = format_.wordChannels;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t word = std::uint32_t{pixels[2 * i]} | std::uint32_t{pixels[2 * i + 1]} << 8;
                colors[i] = PixelColor{channels.blue.decode(word), channels.green.decode(word),
                                       channels.red.decode(word), channels.alpha.decode(word)};
            }
            return;
        }
        case 24:
            for (std::size_t i = 0; i < count; ++i)
                colors[i] = PixelColor{pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2], 255};
            return;
        case 32:
            switch (format_.words32) {
            case Words32::blueGreenRedAlpha:
                for (std::size_t i = 0; i < count; ++i)
                    colors[i] = PixelColor{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]};
                return;
            case Words32::blueGreenRedOpaque:
                for (std::size_t i = 0; i < count; ++i)
                    colors[i] = PixelColor{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], 255};
                return;
            case Words32::byMasks:
                for (std::size_t i = 0; i < count; ++i)
                    colors[i] = colorOfWord(format_.wordChannels, readU32LE(pixels + 4 * i));
                return;
            }
            return;
        default:
            // The reader takes no other depth; a picture made some other way
            // comes out black, as colorAt() has it.
            for (std::size_t i = 0; i < count; ++i)
                colors[i] = PixelColor{0, 0, 0, 255};
            return;
        }
    }

    // The bytes of 24-bit pixels, and of 32-bit ones stored blue, green,
    // red, alpha, already have a layout of PixelWords.h: each(bytes, count,
    // pixelBytes) gets them as they are. Other pixels (a fourth byte that is
    // no alpha, words read by their masks, other depths) are decoded into
    // `scratch`, room for `scratchCount` colours, a part at a time.
    template <typename Each>
    void forEachRun(const std::uint8_t* pixels, std::size_t count, PixelColor* scratch, std::size_t scratchCount,
                    Each&& each) const
    {
        if (storedAsColors()) {
            each(pixels, count, format_.bitsPerPixel / 8);
            return;
        }
        const std::size_t pixelBytes = static_cast<std::size_t>(format_.bytesPerPixel);
        for (std::size_t done = 0; done < count; done += scratchCount) {
            const std::size_t n = count - done < scratchCount ? count - done : scratchCount;
            decode(pixels + done * pixelBytes, n, scratch);
            each(reinterpret_cast<const std::uint8_t*>(scratch), n, 4);
        }
    }

    // Whether forEachRun() hands the stored bytes over as they are.
    bool storedAsColors() const
    {
        return format_.palette == nullptr &&
               (format_.bitsPerPixel == 24 ||
                (format_.bitsPerPixel == 32 && format_.words32 == Words32::blueGreenRedAlpha));
    }

private:
    PixelFormat format_;
    PixelColor lookup_[paletteEntryCount] = {};
};
