// Error diffusion onto GP32 words, 5-6-5 values and palette entries: the
// local average of what is shown follows the source where a plain cut bands
// it; colours that lose nothing, and transparent pixels, stay as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "gp32/ColorLevels.h"
#include "gp32/DitherTargets.h"
#include "gp32/ErrorDiffusion.h"
#include "support/ReferenceNearest.h"

namespace {

constexpr int width = 256;
constexpr int height = 64;

using Colors = std::vector<PixelColor>;

// Slow ramps, each channel its own: bands 20 to 40 pixels wide once cut.
Colors gradient()
{
    Colors pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(PixelColor{std::uint8_t(200 - x / 5), std::uint8_t(100 + x / 8 + y / 16),
                                        std::uint8_t(40 + x / 4), 255});
    return pixels;
}

// Each output diffused row by row, top row first.
template <typename Target, typename Value>
std::vector<Value> diffuse(const Colors& pixels, Target& target)
{
    ErrorDiffusion diffusion;
    EXPECT_FALSE(diffusion.allocate(width));
    std::vector<Value> out(pixels.size());
    for (int y = 0; y < height; ++y)
        diffusion.row(pixels.data() + y * width, target, out.data() + y * width);
    return out;
}

// The largest difference, over 8 x 8 squares and channels, between the mean
// of the colours shown and the mean of the source's.
double worstSquare(const Colors& source, const std::vector<EntryColor>& shown)
{
    double worst = 0;
    for (int top = 0; top < height; top += 8)
        for (int left = 0; left < width; left += 8) {
            double difference[3] = {0, 0, 0};
            for (int y = top; y < top + 8; ++y)
                for (int x = left; x < left + 8; ++x) {
                    const PixelColor& s = source[std::size_t(y * width + x)];
                    const EntryColor& o = shown[std::size_t(y * width + x)];
                    difference[0] += o.red - s.red;
                    difference[1] += o.green - s.green;
                    difference[2] += o.blue - s.blue;
                }
            for (double d : difference)
                worst = std::max(worst, std::abs(d) / 64);
        }
    return worst;
}

std::vector<EntryColor> shownWords(const std::vector<Gp32Color>& words)
{
    std::vector<EntryColor> shown;
    for (Gp32Color word : words) {
        const PixelColor c = decodeGp32Color(word);
        shown.push_back(EntryColor{c.red, c.green, c.blue});
    }
    return shown;
}

std::vector<EntryColor> shown565(const std::vector<Rgb565>& values)
{
    std::vector<EntryColor> shown;
    for (Rgb565 v : values)
        shown.push_back(EntryColor{widenChannel5(v >> 11), widenChannel6(v >> 5), widenChannel5(v)});
    return shown;
}

std::vector<Gp32Color> plainWords(const Colors& pixels)
{
    std::vector<Gp32Color> words;
    for (const PixelColor& c : pixels)
        words.push_back(Gp32Encoding::encode(c.blue, c.green, c.red, c.alpha));
    return words;
}

}  // namespace

TEST(ReduceDither, GradientCutToGp32WordsKeepsItsLocalAverage)
{
    const Colors source = gradient();
    Gp32WordTarget target;
    const std::vector<Gp32Color> dithered = diffuse<Gp32WordTarget, Gp32Color>(source, target);
    const std::vector<Gp32Color> plain = plainWords(source);
    EXPECT_LT(worstSquare(source, shownWords(dithered)), 1.0);
    EXPECT_GT(worstSquare(source, shownWords(plain)), 3.0);  // the bands the diffusion removes
    for (Gp32Color word : dithered)
        ASSERT_EQ(word & 1u, 1u);
}

TEST(ReduceDither, GradientCutTo565KeepsItsLocalAverage)
{
    const Colors source = gradient();
    Rgb565Target target;
    const std::vector<Rgb565> dithered = diffuse<Rgb565Target, Rgb565>(source, target);
    std::vector<Rgb565> plain;
    for (const PixelColor& c : source)
        plain.push_back(Rgb565Encoding::encode(c.blue, c.green, c.red, c.alpha));
    EXPECT_LT(worstSquare(source, shown565(dithered)), 1.0);
    EXPECT_GT(worstSquare(source, shown565(plain)), 3.0);
}

// Exact colours in squares among the ramps: error comes at them from both
// sides, row after row, and they keep their own words; so do transparent
// pixels, flag clear, and a picture that is exact throughout is its plain cut.
TEST(ReduceDither, ExactColoursAndTransparentPixelsStayAsTheyAre)
{
    std::mt19937 random(2);
    Colors source = gradient();
    std::vector<bool> exact(source.size(), false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y * width + x);
            if ((x / 8 + y / 8) % 3 == 0) {
                const unsigned levels = unsigned(x / 8 * 37 + y / 8 * 11);
                source[i] = PixelColor{widenChannel5(levels), widenChannel5(levels >> 2), widenChannel5(levels >> 4), 255};
                exact[i] = true;
            } else if (random() % 7 == 0) {
                source[i].alpha = std::uint8_t(random() % 129);
            }
        }
    const std::vector<Gp32Color> plain = plainWords(source);
    Gp32WordTarget words;
    const std::vector<Gp32Color> dithered = diffuse<Gp32WordTarget, Gp32Color>(source, words);
    Rgb565Target values;
    const std::vector<Rgb565> dithered565 = diffuse<Rgb565Target, Rgb565>(source, values);
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (exact[i] || source[i].alpha <= 128) {
            ASSERT_EQ(dithered[i], plain[i]) << "pixel " << i;
        }
        // A widened 5-bit green is a widened 6-bit one too when its lowest
        // bits repeat its highest.
        if (exact[i] && widenChannel6(source[i].green >> 2) == source[i].green) {
            ASSERT_EQ(dithered565[i], Rgb565Encoding::encode(source[i].blue, source[i].green, source[i].red, 255));
        }
    }

    Colors exactOnly;
    for (int i = 0; i < width * height; ++i) {
        const Gp32Color word = Gp32Color(random() | 1u);
        exactOnly.push_back(decodeGp32Color(word));
    }
    const std::vector<Gp32Color> same = diffuse<Gp32WordTarget, Gp32Color>(exactOnly, words);
    EXPECT_EQ(same, plainWords(exactOnly));
}

// Onto a palette of five greys: the gradient's local average is kept, a grey
// that is an entry takes that entry, transparent pixels take the index
// given, and the totals are those of what was chosen.
TEST(ReduceDither, GradientOntoAPaletteKeepsItsLocalAverage)
{
    Gp32Color palette[paletteEntryCount] = {0, levelsWord(0, 0, 0), levelsWord(8, 8, 8), levelsWord(16, 16, 16),
                                            levelsWord(24, 24, 24), levelsWord(31, 31, 31)};
    std::unique_ptr<NearestEntry> entries(new NearestEntry);
    ASSERT_FALSE(entries->allocate());
    entries->reset(palette, 1, 6);
    Colors source;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t grey = std::uint8_t(x < 8 ? widenChannel5(16) : x);
            source.push_back(PixelColor{grey, grey, grey, std::uint8_t(x == 100 && y % 2 == 0 ? 0 : 255)});
        }
    MappingTotals totals;
    PaletteTarget target(*entries, 0, totals);
    const std::vector<std::uint8_t> indices = diffuse<PaletteTarget, std::uint8_t>(source, target);

    std::vector<EntryColor> shown;
    MappingTotals expected;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const PixelColor& s = source[i];
        const int x = int(i % width);
        if (s.alpha <= 128) {
            ASSERT_EQ(indices[i], 0);
            shown.push_back(EntryColor{s.red, s.green, s.blue});
            continue;
        }
        ASSERT_GE(indices[i], 1);
        ASSERT_LE(indices[i], 5);
        if (x < 8) {
            ASSERT_EQ(indices[i], 3) << "pixel " << i;
        }
        const PixelColor c = decodeGp32Color(palette[indices[i]]);
        shown.push_back(EntryColor{c.red, c.green, c.blue});
        expected.squaredError += std::uint64_t(squaredDifference(palette[indices[i]], s.red, s.green, s.blue));
        ++expected.pixels;
    }
    EXPECT_LT(worstSquare(source, shown), 4.0);
    // Each pixel on its own nearest entry: bands 66 values wide.
    std::vector<EntryColor> nearest;
    for (const PixelColor& s : source) {
        const PixelColor c = decodeGp32Color(palette[entries->nearest(s.red, s.green, s.blue)]);
        nearest.push_back(EntryColor{c.red, c.green, c.blue});
    }
    EXPECT_GT(worstSquare(source, nearest), 20.0);
    EXPECT_EQ(totals.pixels, expected.pixels);
    EXPECT_EQ(totals.squaredError, expected.squaredError);
}
