// Turns runs of pixels into colour values, a whole run at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gp32/ColorEncoding.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelKernels.h"
#include "picture/PixelFormat.h"

// Gives the same values as encoding colorAt() pixel by pixel: palette entries
// and words read by their masks go through colorAt's own parts, and 24 bits
// and 32-bit bytes through tight block loops that the compiler can vectorise
// (the 24-bit loop lives in PixelKernels), which the tests hold to colorAt at
// every depth.
template <typename Encoding>
class PixelEncoder {
public:
    explicit PixelEncoder(const PixelFormat& format) : format_(format)
    {
        if (format.palette != nullptr) {
            for (int index = 0; index < paletteEntryCount; ++index)
                lookup_[index] = encodeColor(colorOfEntry(format, static_cast<std::uint8_t>(index)));
        }
    }

    // Calls sink(i, value) for i = 0 .. count-1, the value of the i-th of the
    // `count` pixels stored one after another from `pixels`.
    template <typename Sink>
    void encode(const std::uint8_t* pixels, std::size_t count, Sink&& sink) const
    {
        if (format_.palette != nullptr) {
            // One index byte per pixel at every palettized depth.
            const std::uint8_t* source = pixels;
            for (std::size_t i = 0; i < count; ++i)
                sink(i, lookup_[source[i]]);
            return;
        }
        switch (format_.bitsPerPixel) {
        case 16: {
            const WordChannels channels = format_.wordChannels;
            const std::uint8_t* source = pixels;
            for (std::size_t i = 0; i < count; ++i)
                sink(i, encodeColor(colorOfWord(channels, readU16LE(source + 2 * i))));
            return;
        }
        case 24:
        case 32:
            inBlocks(pixels, count, [&sink](std::size_t done, const std::uint16_t* words, std::size_t n) {
                for (std::size_t i = 0; i < n; ++i)
                    sink(done + i, words[i]);
            });
            return;
        default: {
            // Every pixel has the one colour of its depth.
            static constexpr std::uint8_t anyPixel[4] = {};
            const std::uint16_t fixed = encodeColor(colorAt(format_, anyPixel));
            for (std::size_t i = 0; i < count; ++i)
                sink(i, fixed);
            return;
        }
        }
    }

    // The values of the `count` pixels stored from `pixels` as 16-bit words,
    // low byte first, at `bytes`. For palette indices on a little-endian
    // machine eight indices are read and four words stored at a time: one
    // two-byte store per pixel costs twice as long as the lookups themselves.
    void encodeLittleEndian(const std::uint8_t* pixels, std::size_t count, std::uint8_t* bytes) const
    {
#if (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) || defined(_MSC_VER)
        if (format_.palette != nullptr) {
            const std::uint8_t* source = pixels;
            std::size_t i = 0;
            for (; count - i >= 8; i += 8) {
                std::uint64_t indices;
                std::memcpy(&indices, source + i, 8);
                const std::uint64_t low = wordsOf(indices), high = wordsOf(indices >> 32);
                std::memcpy(bytes + 2 * i, &low, 8);
                std::memcpy(bytes + 2 * i + 8, &high, 8);
            }
            for (; i < count; ++i)
                storeU16LE(bytes + 2 * i, lookup_[source[i]]);
            return;
        }
        if (format_.bitsPerPixel == 24 || format_.bitsPerPixel == 32) {
            // The words of a block in the machine's own order are already the
            // file's bytes: one copy a block instead of two stores a pixel.
            inBlocks(pixels, count, [bytes](std::size_t done, const std::uint16_t* words, std::size_t n) {
                std::memcpy(bytes + 2 * done, words, 2 * n);
            });
            return;
        }
#endif
        encode(pixels, count, [bytes](std::size_t i, std::uint16_t value) { storeU16LE(bytes + 2 * i, value); });
    }

private:
    static std::uint16_t encodeColor(const PixelColor& color)
    {
        return Encoding::encode(color.blue, color.green, color.red, color.alpha);
    }

    // The words of the four indices in the low half of `indices`, the first
    // in the low 16 bits.
    std::uint64_t wordsOf(std::uint64_t indices) const
    {
        return std::uint64_t{lookup_[indices & 255]} | std::uint64_t{lookup_[(indices >> 8) & 255]} << 16 |
               std::uint64_t{lookup_[(indices >> 16) & 255]} << 32 | std::uint64_t{lookup_[(indices >> 24) & 255]} << 48;
    }

    // The 24- and 32-bit loops fill a small block of words that stays in the
    // first-level cache; blockSink(first, words, n) then takes them from there.
    static constexpr std::size_t blockPixels = 2048;

    template <typename BlockSink>
    void inBlocks(const std::uint8_t* pixels, std::size_t count, BlockSink&& blockSink) const
    {
        std::uint16_t words[blockPixels];
        const std::size_t pixelBytes = format_.bitsPerPixel == 24 ? 3 : 4;
        for (std::size_t done = 0; done < count; done += blockPixels) {
            const std::size_t n = count - done < blockPixels ? count - done : blockPixels;
            const std::uint8_t* source = pixels + pixelBytes * done;
            if (pixelBytes == 3) {
                encodeBgrRun(Encoding{}, source, words, n);
                blockSink(done, words, n);
                continue;
            }
            switch (format_.words32) {
            case Words32::blueGreenRedAlpha:
                for (std::size_t i = 0; i < n; ++i)
                    words[i] = Encoding::encode(source[4 * i], source[4 * i + 1], source[4 * i + 2], source[4 * i + 3]);
                break;
            case Words32::blueGreenRedOpaque:
                for (std::size_t i = 0; i < n; ++i)
                    words[i] = Encoding::encode(source[4 * i], source[4 * i + 1], source[4 * i + 2], 255);
                break;
            case Words32::byMasks: {
                const WordChannels channels = format_.wordChannels;
                for (std::size_t i = 0; i < n; ++i)
                    words[i] = encodeColor(colorOfWord(channels, readU32LE(source + 4 * i)));
                break;
            }
            }
            blockSink(done, words, n);
        }
    }

    PixelFormat format_;
    std::uint16_t lookup_[paletteEntryCount] = {};
};
