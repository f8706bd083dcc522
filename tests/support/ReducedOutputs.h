// Pictures for the colour-reduction runs, and their outputs read back: the
// colours an index stream shows through its palette file, the words of a
// raw picture, the values of a C source, and the PSNR worked out here from
// them, as plainly as the rule reads.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "support/BitmapBuilder.h"
#include "support/ReferenceMoves.h"

// A picture as it is seen, top row first.
struct Rgba {
    std::uint8_t red, green, blue, alpha;
};
struct Sight {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<Rgba> pixels;
    const Rgba& at(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }
};

// Colours that do not fit a palette: smooth ramps with a little noise on
// them, each of `height` rows a few hundred GP32 colours.
inline Sight manyColours(std::size_t width, std::size_t height, bool withAlpha = false)
{
    Sight sight{width, height, {}};
    std::uint32_t noise = 12345;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int wobble = int(noise >> 28) - 8;
            auto clamp = [](int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            const std::uint8_t alpha = withAlpha ? std::uint8_t((x * 37 + y * 11) % 256) : 255;
            sight.pixels.push_back(Rgba{clamp(int(x * 255 / (width - 1)) + wobble), clamp(int(y * 255 / (height - 1))),
                                        clamp(128 + wobble * 6 + int(x % 7) * 9), alpha});
        }
    return sight;
}

// The bitmap of a sight, stored top row first (a negative height), so that
// the stored rows are the rows as seen: 24 bits, or 32 with its alpha.
inline std::vector<std::uint8_t> bitmapOf(const Sight& sight, bool withAlpha)
{
    BitmapBuilder bmp;
    bmp.size(std::int32_t(sight.width), -std::int32_t(sight.height), withAlpha ? 32 : 24);
    for (const Rgba& p : sight.pixels) {
        bmp.pixels.insert(bmp.pixels.end(), {p.blue, p.green, p.red});
        if (withAlpha)
            bmp.pixels.push_back(p.alpha);
    }
    return bmp.build();
}

// The 256 words of a GP32 palette file.
inline std::vector<Gp32Color> paletteWordsOf(const std::vector<std::uint8_t>& file)
{
    std::vector<Gp32Color> words;
    for (std::size_t i = 0; i + 1 < file.size(); i += 2)
        words.push_back(Gp32Color(file[i] | file[i + 1] << 8));
    return words;
}

// Little-endian 16-bit words, a raw picture's.
inline std::vector<std::uint16_t> wordsOf(const std::vector<std::uint8_t>& bytes)
{
    return paletteWordsOf(bytes);
}

// The values of a C source array, in order.
inline std::vector<std::uint16_t> cSourceValuesOf(const std::string& text)
{
    std::vector<std::uint16_t> values;
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
        values.push_back(std::uint16_t(std::stoul(text.substr(at + 2, 4), nullptr, 16)));
    return values;
}

// The colour a GP32 word shows, its 5-bit channels widened.
inline Rgba shownBy(Gp32Color word)
{
    const PixelColor c = decodeGp32Color(word);
    return Rgba{c.red, c.green, c.blue, c.alpha};
}

// The 5-6-5 value's colour, widened the same way.
inline Rgba shownBy565(std::uint16_t value)
{
    const unsigned r = value >> 11, g = value >> 5 & 63, b = value & 31;
    return Rgba{std::uint8_t(r << 3 | r >> 2), std::uint8_t(g << 2 | g >> 4), std::uint8_t(b << 3 | b >> 2), 255};
}

// The decibels as the converter prints them: over the pixels `counted`
// marks, 8-bit red, green and blue against what is shown, one decimal, or
// "inf" when nothing differs.
inline std::string psnrText(const Sight& source, const std::vector<Rgba>& shown, const std::vector<bool>& counted)
{
    double squared = 0;
    double pixels = 0;
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
        if (!counted[i])
            continue;
        const Rgba& s = source.pixels[i];
        const Rgba& o = shown[i];
        squared += double((s.red - o.red) * (s.red - o.red) + (s.green - o.green) * (s.green - o.green) +
                          (s.blue - o.blue) * (s.blue - o.blue));
        pixels += 1;
    }
    if (squared == 0)
        return "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 10 * std::log10(255.0 * 255.0 * 3 * pixels / squared));
    return text;
}

// The opaque pixels: alpha above 128.
inline std::vector<bool> opaquePixels(const Sight& source)
{
    std::vector<bool> counted;
    for (const Rgba& p : source.pixels)
        counted.push_back(p.alpha > 128);
    return counted;
}

// Values of an output, one `pixelBytes`-byte value a pixel, as a grid that
// the moves of ReferenceMoves.h take.
template <typename Value>
PixelGrid gridOf(const std::vector<Value>& values, std::size_t width, std::size_t height)
{
    PixelGrid grid{width, height, sizeof(Value), {}};
    for (const Value value : values)
        for (std::size_t b = 0; b < sizeof(Value); ++b)
            grid.bytes.push_back(std::uint8_t(value >> (8 * b)));
    return grid;
}
