// The colours of a picture as its source shows it (top row first, left to
// right), whatever -f asks for: what reduction and error diffusion read, so
// that the result of every orientation is the same pixels moved. A pixel of
// the key's colour comes with alpha 0, decided on its own colour before any
// diffusion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "gp32/ColorDecoder.h"
#include "gp32/ColorEncoding.h"
#include "gp32/ColorKey.h"
#include "gp32/PixelRuns.h"
#include "picture/Orientation.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"

// Alpha 0 on every pixel whose GP32 colour is the key's, as the outputs
// take it.
inline void clearKeyedAlpha(const ColorKey& key, PixelColor* colors, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const PixelColor& c = colors[i];
        if (Gp32Encoding::encode(c.blue, c.green, c.red, c.alpha) == key.opaqueWord)
            colors[i].alpha = 0;
    }
}

// Calls each(pixels, count, pixelBytes) for runs of the upright picture in
// order, in a layout of PixelWords.h: 24- and 32-bit rows as they are stored
// where no key is given, any other through `scratch` (room for
// `scratchCount` colours). True when the rows could not be had (message
// printed).
template <typename Each>
[[nodiscard]] bool forEachUprightRun(const Picture& picture, const ColorKey& key, PixelColor* scratch,
                                     std::size_t scratchCount, Each&& each)
{
    PictureView view(picture, uprightOrientation);
    const ColorDecoder decoder(view.format());
    const std::size_t width = static_cast<std::size_t>(view.width());
    const std::size_t pixelBytes = static_cast<std::size_t>(view.format().bytesPerPixel);
    auto decodeRun = [&](const std::uint8_t* pixels, std::size_t count) {
        if (!key.active) {
            decoder.forEachRun(pixels, count, scratch, scratchCount, each);
            return;
        }
        for (std::size_t done = 0; done < count; done += scratchCount) {
            const std::size_t n = count - done < scratchCount ? count - done : scratchCount;
            decoder.decode(pixels + done * pixelBytes, n, scratch);
            clearKeyedAlpha(key, scratch, n);
            each(reinterpret_cast<const std::uint8_t*>(scratch), n, 4);
        }
    };
    return forEachBlock(view, [] { return true; },
                        [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), width, decodeRun); });
}

// Calls each(colors, y) for every row y of the upright picture, top row
// first, its colours in `row` (room for a whole row). True when the rows
// could not be had (message printed).
template <typename Each>
[[nodiscard]] bool forEachUprightRow(const Picture& picture, const ColorKey& key, PixelColor* row, Each&& each)
{
    PictureView view(picture, uprightOrientation);
    const ColorDecoder decoder(view.format());
    const std::size_t width = static_cast<std::size_t>(view.width());
    std::size_t y = 0;
    return forEachBlock(view, [] { return true; }, [&](const RowBlock& block) {
        for (std::size_t k = 0; k < block.count; ++k, ++y) {
            decoder.decode(block.first + static_cast<std::ptrdiff_t>(k) * block.stride, width, row);
            if (key.active)
                clearKeyedAlpha(key, row, width);
            each(static_cast<const PixelColor*>(row), y);
        }
    });
}

// Values worked out for each pixel of the upright picture, row 0 its top
// row, `bitsPerPixel` (8 or 16) each, held as a picture of their own that
// the writers give back in the output's order and orientation: the output
// of -fXY is then exactly the mirror of the output without -f. A 16-bit
// value is read by `channels`, masks that give back the value's own bits.
inline Picture valuesHeldUpright(const Picture& shape, PixelBuffer&& values, std::int32_t bitsPerPixel,
                                 const WordChannels& channels)
{
    Picture held;
    held.pixels = std::move(values);
    held.width = shape.width;
    held.height = shape.height;
    held.bitsPerPixel = bitsPerPixel;
    held.bytesPerPixel = (bitsPerPixel + 7) / 8;
    held.wordChannels = channels;
    held.orientation = heldUprightOrientation(shape.orientation);
    held.sourceName = shape.sourceName;
    return held;
}
