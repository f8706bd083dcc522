// How many opaque pixels fall in each of the 32,768 GP32 colours, with the
// exact sums of their 8-bit channels: the palette chooser works on these
// cells, never on pixels, so its cost does not grow with the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/PixelFormat.h"

// A cell is the set of 8-bit colours that share one GP32 colour (the same
// red >> 3, green >> 3, blue >> 3); its number is that colour's 15 bits,
// red highest, as in a GP32 word shifted right once.
struct ColorCell {
    std::uint64_t weight = 0;
    std::uint64_t red = 0;  // sums of the 8-bit channels, each colour times its weight
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
};

constexpr int colorCellCount = 1 << 15;

constexpr int cellOf(unsigned red, unsigned green, unsigned blue)
{
    return static_cast<int>((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
}

class ColorHistogram {
public:
    // Far beyond any set of pictures, and low enough that no sum of the
    // chooser (weight x 255² x 3, summed over cells) can wrap.
    static constexpr std::uint64_t mostWeight = std::uint64_t{1} << 40;

    // Takes the memory of the cells (1.5 MiB), all empty; true when it
    // cannot be had.
    [[nodiscard]] bool allocate();

    // Counts the pixels of alpha above 128 once each; the others are only
    // noted (sawTransparent()). A pixel to be left out for another reason
    // (a colour key) is given with alpha 0. `pixels` holds `count` pixels of
    // `pixelBytes` bytes, 3 or 4 (see PixelWords.h). True, with nothing
    // counted, when the total weight would pass mostWeight.
    [[nodiscard]] bool add(const std::uint8_t* pixels, std::size_t count, int pixelBytes);
    [[nodiscard]] bool add(const PixelColor* pixels, std::size_t count)
    {
        return add(reinterpret_cast<const std::uint8_t*>(pixels), count, 4);
    }
    // One colour, `weight` times.
    [[nodiscard]] bool add(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint64_t weight);

    bool sawTransparent() const { return sawTransparent_; }
    std::uint64_t totalWeight() const { return totalWeight_; }
    // The sums of pixels still held in the 32-bit halves below are added to
    // the cells first.
    const ColorCell& cell(int index) const { return cells()[index]; }
    const ColorCell* cells() const;

private:
    // Pixels are first summed in two 64-bit words a cell, weight << 32 |
    // red and green << 32 | blue, two additions a pixel; no half can pass
    // 32 bits before 2^24 pixels, and the words are emptied into the cells
    // before that.
    static constexpr std::uint64_t mostPending = std::uint64_t{1} << 24;
    template <int pixelBytes>
    void countRun(const std::uint8_t* pixels, std::size_t count);
    void settlePending() const;

    std::unique_ptr<ColorCell[]> cells_;
    std::unique_ptr<std::uint64_t[]> pending_;
    mutable std::uint64_t pendingPixels_ = 0;
    std::uint64_t totalWeight_ = 0;
    bool sawTransparent_ = false;
};
