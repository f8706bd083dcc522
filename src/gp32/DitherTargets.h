// What error diffusion aims at: palette entries, the 5-bit channels of a
// GP32 word, or the 5-6-5 values of the C source (see ErrorDiffusion.h).
#pragma once

#include <cstdint>

#include "gp32/CellCandidates.h"
#include "gp32/ColorEncoding.h"
#include "gp32/ColorLevels.h"
#include "gp32/NearestEntry.h"
#include "picture/PixelFormat.h"

// The nearest entry of a palette; transparent pixels (alpha 128 or less)
// take `transparentIndex` and are left out. The pixels mapped and their
// squared differences to the source are counted as NearestEntry::mapRun()
// counts them.
class PaletteTarget {
public:
    PaletteTarget(NearestEntry& entries, std::uint8_t transparentIndex, MappingTotals& totals)
        : entries_(entries), transparentIndex_(transparentIndex), totals_(totals)
    {
    }

    bool takesPart(const PixelColor& pixel) const { return pixel.alpha > 128; }
    std::uint8_t left(const PixelColor&) const { return transparentIndex_; }

    bool exact(const PixelColor& pixel, std::uint8_t& index)
    {
        source_ = pixel;
        ++totals_.pixels;
        // Only a widened GP32 colour can be an entry's: most pixels need no
        // lookup to know they are not.
        if (widenChannel5(pixel.red >> 3) != pixel.red || widenChannel5(pixel.green >> 3) != pixel.green ||
            widenChannel5(pixel.blue >> 3) != pixel.blue)
            return false;
        index = entries_.nearest(pixel.red, pixel.green, pixel.blue);
        const EntryColor& shown = entries_.colorOf(index);
        return shown.red == pixel.red && shown.green == pixel.green && shown.blue == pixel.blue;
    }

    std::uint8_t nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue, EntryColor& shown)
    {
        const std::uint8_t index = entries_.nearest(red, green, blue);
        shown = entries_.colorOf(index);
        totals_.squaredError += static_cast<std::uint64_t>(squaredDistance(shown, source_.red, source_.green, source_.blue));
        return index;
    }

private:
    NearestEntry& entries_;
    std::uint8_t transparentIndex_;
    MappingTotals& totals_;
    PixelColor source_{};  // the pixel exact() was last asked about
};

// The GP32 word of the raw output: its colour diffused, its flag bit from
// the pixel's own alpha (above 128), never diffused. A pixel whose flag is
// clear keeps its plain word and is left out.
struct Gp32WordTarget {
    bool takesPart(const PixelColor& pixel) const { return pixel.alpha > 128; }
    Gp32Color left(const PixelColor& pixel) const
    {
        return Gp32Encoding::encode(pixel.blue, pixel.green, pixel.red, pixel.alpha);
    }
    bool exact(const PixelColor& pixel, Gp32Color& word) const
    {
        word = Gp32Encoding::encode(pixel.blue, pixel.green, pixel.red, pixel.alpha);
        return widenChannel5(pixel.red >> 3) == pixel.red && widenChannel5(pixel.green >> 3) == pixel.green &&
               widenChannel5(pixel.blue >> 3) == pixel.blue;
    }
    Gp32Color nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue, EntryColor& shown) const
    {
        const unsigned r = nearestLevels5.of[red], g = nearestLevels5.of[green], b = nearestLevels5.of[blue];
        shown = EntryColor{widenChannel5(r), widenChannel5(g), widenChannel5(b)};
        return static_cast<Gp32Color>(r << 11 | g << 6 | b << 1 | 1u);
    }
};

// The 5-6-5 value of the C source, which has no alpha: every pixel takes part.
struct Rgb565Target {
    bool takesPart(const PixelColor&) const { return true; }
    Rgb565 left(const PixelColor& pixel) const { return Rgb565Encoding::encode(pixel.blue, pixel.green, pixel.red, 255); }
    bool exact(const PixelColor& pixel, Rgb565& value) const
    {
        value = Rgb565Encoding::encode(pixel.blue, pixel.green, pixel.red, 255);
        return widenChannel5(pixel.red >> 3) == pixel.red && widenChannel6(pixel.green >> 2) == pixel.green &&
               widenChannel5(pixel.blue >> 3) == pixel.blue;
    }
    Rgb565 nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue, EntryColor& shown) const
    {
        const unsigned r = nearestLevels5.of[red], g = nearestLevels6.of[green], b = nearestLevels5.of[blue];
        shown = EntryColor{widenChannel5(r), widenChannel6(g), widenChannel5(b)};
        return static_cast<Rgb565>(r << 11 | g << 5 | b);
    }
};
