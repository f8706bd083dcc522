// The palette chosen for a histogram of colours: colours that fit are kept,
// never more entries than asked for, entry 0 kept for transparency, the same
// palette every time; and the histogram's sums themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "gp32/ColorDecoder.h"
#include "gp32/ColorHistogram.h"
#include "gp32/ColorLevels.h"
#include "gp32/NearestEntry.h"
#include "gp32/PaletteChooser.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelWords.h"
#include "gp32/Psnr.h"
#include "support/MemoryPicture.h"
#include "support/ReferenceNearest.h"

namespace {

std::unique_ptr<ColorHistogram> histogramOf(const std::vector<PixelColor>& pixels)
{
    std::unique_ptr<ColorHistogram> histogram(new ColorHistogram);
    EXPECT_FALSE(histogram->allocate());
    EXPECT_FALSE(histogram->add(pixels.data(), pixels.size()));
    return histogram;
}

ChosenPalette choose(const ColorHistogram& histogram, int mostEntries, bool keepEntryZero)
{
    ChosenPalette chosen;
    EXPECT_FALSE(choosePalette(histogram, mostEntries, keepEntryZero, chosen));
    return chosen;
}

// A photograph's worth of colours: smooth ramps with noise, some of it
// transparent when asked.
std::vector<PixelColor> manyColors(std::mt19937& random, std::size_t count, bool someTransparent)
{
    std::vector<PixelColor> pixels;
    for (std::size_t i = 0; i < count; ++i) {
        const int t = int(i % 997);
        auto noisy = [&random](int v) { return std::uint8_t(std::min(255, std::max(0, v + int(random() % 21) - 10))); };
        PixelColor c{noisy(t / 4), noisy(255 - t / 4), noisy(int(i / 997) % 256), 255};
        if (someTransparent && random() % 10 == 0)
            c.alpha = std::uint8_t(random() % 129);
        pixels.push_back(c);
    }
    return pixels;
}

struct Mapped {
    std::vector<std::uint8_t> indices;
    MappingTotals totals;
};

Mapped mapOnto(const ChosenPalette& chosen, const std::vector<PixelColor>& pixels)
{
    std::unique_ptr<NearestEntry> mapper(new NearestEntry);
    EXPECT_FALSE(mapper->allocate());
    mapper->reset(chosen.palette, chosen.firstColor, chosen.entryCount);
    Mapped mapped;
    mapped.indices.resize(pixels.size());
    mapper->mapRun(pixels.data(), pixels.size(), mapped.indices.data(), 0, mapped.totals);
    return mapped;
}

}  // namespace

// At most N GP32 colours (N - 1 beside transparency): each is an entry, and
// a colour that already is a widened GP32 colour maps onto itself.
TEST(ReducePalette, ColoursThatFitAreKeptExactly)
{
    std::mt19937 random(3);
    for (const int mostEntries : {2, 16, 256}) {
        for (const bool transparency : {false, true}) {
            const int room = mostEntries - (transparency ? 1 : 0);
            std::set<Gp32Color> words;
            while (int(words.size()) < room)
                words.insert(Gp32Color(random() & 0xFFFE));
            std::vector<PixelColor> pixels;
            for (const Gp32Color word : words) {
                PixelColor c = decodeGp32Color(word | 1u);
                for (unsigned copies = 1 + random() % 5; copies > 0; --copies)
                    pixels.push_back(c);
            }
            std::shuffle(pixels.begin(), pixels.end(), random);
            if (transparency)
                pixels.push_back(PixelColor{1, 2, 3, 0});
            const std::unique_ptr<ColorHistogram> histogram = histogramOf(pixels);
            ASSERT_EQ(histogram->sawTransparent(), transparency);
            const ChosenPalette chosen = choose(*histogram, mostEntries, transparency);
            ASSERT_EQ(chosen.entryCount, mostEntries);
            EXPECT_EQ(std::set<Gp32Color>(chosen.palette + chosen.firstColor, chosen.palette + chosen.entryCount), words);
            const Mapped mapped = mapOnto(chosen, pixels);
            EXPECT_EQ(mapped.totals.squaredError, 0u) << mostEntries;
            EXPECT_TRUE(psnrOf(mapped.totals.squaredError, mapped.totals.pixels).exact);
        }
    }
    // 8-bit colours that are not widened GP32 colours keep their GP32 colour.
    const std::unique_ptr<ColorHistogram> two = histogramOf({{7, 7, 7, 255}, {200, 100, 50, 255}, {201, 103, 55, 255}});
    const ChosenPalette kept = choose(*two, 2, false);
    ASSERT_EQ(kept.entryCount, 2);
    EXPECT_EQ(std::set<Gp32Color>(kept.palette, kept.palette + 2),
              (std::set<Gp32Color>{levelsWord(0, 0, 0), levelsWord(50 >> 3, 100 >> 3, 200 >> 3)}));
}

// Many colours: never more entries than asked for, all different, 0 past
// the last; every pixel's index below the entries used, and with
// transparency entry 0 is 0x0000 and no opaque pixel takes it, not even a
// black one that entry 0's colour would fit best.
TEST(ReducePalette, NeverMoreEntriesThanAskedForAndEntryZeroKeptForTransparency)
{
    std::mt19937 random(11);
    for (const bool transparency : {false, true}) {
        std::vector<PixelColor> pixels = manyColors(random, 60000, transparency);
        pixels.insert(pixels.end(), 50, PixelColor{0, 0, 0, 255});
        const std::unique_ptr<ColorHistogram> histogram = histogramOf(pixels);
        for (const int mostEntries : {2, 3, 16, 255, 256}) {
            const ChosenPalette chosen = choose(*histogram, mostEntries, transparency);
            EXPECT_EQ(chosen.entryCount, mostEntries);
            EXPECT_EQ(chosen.firstColor, transparency ? 1 : 0);
            const std::set<Gp32Color> distinct(chosen.palette + chosen.firstColor, chosen.palette + chosen.entryCount);
            EXPECT_EQ(int(distinct.size()), chosen.entryCount - chosen.firstColor);
            for (int i = 0; i < paletteEntryCount; ++i)
                EXPECT_EQ(chosen.palette[i] & 1u, 0u);
            for (int i = chosen.entryCount; i < paletteEntryCount; ++i)
                EXPECT_EQ(chosen.palette[i], 0u);
            if (transparency) {
                EXPECT_EQ(chosen.palette[0], 0u);
            }

            const Mapped mapped = mapOnto(chosen, pixels);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                ASSERT_LT(mapped.indices[i], chosen.entryCount);
                if (transparency) {
                    ASSERT_EQ(mapped.indices[i] == 0, pixels[i].alpha <= 128) << "pixel " << i << ", N " << mostEntries;
                }
            }
        }
    }
}

// More entries fit better.
TEST(ReducePalette, MoreEntriesFitBetter)
{
    std::mt19937 random(5);
    const std::vector<PixelColor> pixels = manyColors(random, 40000, false);
    const std::unique_ptr<ColorHistogram> histogram = histogramOf(pixels);
    std::uint64_t previous = UINT64_MAX;
    for (const int mostEntries : {2, 4, 16, 64, 256}) {
        const Mapped mapped = mapOnto(choose(*histogram, mostEntries, false), pixels);
        EXPECT_LT(mapped.totals.squaredError, previous) << mostEntries;
        previous = mapped.totals.squaredError;
    }
}

// The same histogram gives the same palette, in the same order, on every
// run and every machine; the words below are what it gives, and a change of
// them is a change of every reduced picture.
TEST(ReducePalette, SameColoursSamePaletteEverywhere)
{
    std::mt19937 random(17);
    const std::vector<PixelColor> pixels = manyColors(random, 30000, true);
    const std::unique_ptr<ColorHistogram> histogram = histogramOf(pixels);
    const ChosenPalette first = choose(*histogram, 16, true);
    const ChosenPalette again = choose(*histogram, 16, true);
    EXPECT_TRUE(std::equal(first.palette, first.palette + paletteEntryCount, again.palette));
    std::uint64_t hash = 14695981039346656037ull;
    for (const Gp32Color word : first.palette)
        hash = (hash ^ word) * 1099511628211ull;
    EXPECT_EQ(first.entryCount, 16);
    EXPECT_EQ(hash, 0x526171ff56af14cdu) << std::hex << hash;
}

TEST(ReduceHistogram, SumsAreExactAndTransparentPixelsLeftOut)
{
    std::unique_ptr<ColorHistogram> histogram(new ColorHistogram);
    ASSERT_FALSE(histogram->allocate());
    const std::vector<PixelColor> pixels = {{8, 16, 24, 255}, {15, 23, 31, 129}, {8, 16, 24, 128}, {255, 0, 0, 0}};
    ASSERT_FALSE(histogram->add(pixels.data(), pixels.size()));
    // A 3-byte row, and a weighted colour, into the same cell.
    const std::uint8_t bgr[] = {9, 17, 25, 200, 200, 200};
    ASSERT_FALSE(histogram->add(bgr, 2, 3));
    ASSERT_FALSE(histogram->add(30, 20, 10, 1000));
    EXPECT_TRUE(histogram->sawTransparent());
    EXPECT_EQ(histogram->totalWeight(), 2u + 2u + 1000u);
    const ColorCell& cell = histogram->cell(cellOf(24, 16, 8));
    EXPECT_EQ(cell.weight, 1003u);
    EXPECT_EQ(cell.blue, 8u + 15u + 9u + 1000u * 10u);
    EXPECT_EQ(cell.green, 16u + 23u + 17u + 1000u * 20u);
    EXPECT_EQ(cell.red, 24u + 31u + 25u + 1000u * 30u);
    EXPECT_EQ(histogram->cell(cellOf(200, 200, 200)).weight, 1u);
    EXPECT_EQ(histogram->cell(cellOf(0, 0, 255)).weight, 0u);

    // No total past mostWeight, and nothing counted by the refused call.
    ASSERT_FALSE(histogram->add(0, 0, 0, ColorHistogram::mostWeight - histogram->totalWeight()));
    EXPECT_TRUE(histogram->add(0, 0, 0, 1));
    EXPECT_TRUE(histogram->add(pixels.data(), 1));
    EXPECT_EQ(histogram->totalWeight(), ColorHistogram::mostWeight);
}

// Pixels are first summed in 32-bit halves, emptied every 2^24 pixels: a
// cell met more often than that still sums right.
TEST(ReduceHistogram, SumsPastTheFirstSixteenMillionPixels)
{
    std::unique_ptr<ColorHistogram> histogram(new ColorHistogram);
    ASSERT_FALSE(histogram->allocate());
    const std::vector<PixelColor> run(1 << 20, PixelColor{255, 254, 253, 255});
    for (int i = 0; i < 17; ++i)
        ASSERT_FALSE(histogram->add(run.data(), run.size()));
    const ColorCell& cell = histogram->cell(cellOf(253, 254, 255));
    EXPECT_EQ(cell.weight, 17u << 20);
    EXPECT_EQ(cell.blue, (17ull << 20) * 255);
    EXPECT_EQ(cell.green, (17ull << 20) * 254);
    EXPECT_EQ(cell.red, (17ull << 20) * 253);
}

TEST(ReduceLevels, NearestLevelsAgainstEveryLevelTried)
{
    for (unsigned value = 0; value < 256; ++value) {
        unsigned best5 = 0, best6 = 0;
        for (unsigned level = 1; level < 64; ++level) {
            auto gap = [value](unsigned widened) { return widened > value ? widened - value : value - widened; };
            if (level < 32 && gap(widenChannel5(level)) < gap(widenChannel5(best5)))
                best5 = level;
            if (gap(widenChannel6(level)) < gap(widenChannel6(best6)))
                best6 = level;
        }
        EXPECT_EQ(nearestLevel5(value), best5) << value;
        EXPECT_EQ(nearestLevel6(value), best6) << value;
    }
    std::mt19937 random(1);
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t weight = 1 + random() % (k % 2 == 0 ? 5 : 100000);
        std::uint64_t sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += (random() % 256) * (weight / 3 + (i == 0 ? weight % 3 : 0));
        unsigned best = 0;
        auto gap = [&](unsigned level) {
            const std::uint64_t at = weight * widenChannel5(level);
            return at > sum ? at - sum : sum - at;
        };
        for (unsigned level = 1; level < 32; ++level)
            if (gap(level) < gap(best))
                best = level;
        ASSERT_EQ(nearestLevel5ToMean(sum, weight), best) << sum << " / " << weight;
    }
}

TEST(ReducePsnr, DecibelsToATenthAndInfWhenEqual)
{
    struct Case {
        std::uint64_t squaredError, pixels;
        const char* text;
    };
    const Case cases[] = {
        {0, 100, "inf"},
        {0, 0, "inf"},
        {3, 1, "48.1"},           // one step of each channel: 10 log10(65025)
        {3 * 255 * 255, 1, "0.0"},  // every channel as far as it goes
        {3 * 100, 1, "28.1"},     // 10 log10(650.25) = 28.13
        {12345, 6789, "50.3"},
        {1, 1000000, "112.9"},
    };
    for (const Case& c : cases) {
        char text[16];
        formatPsnr(psnrOf(c.squaredError, c.pixels), text);
        EXPECT_STREQ(text, c.text) << c.squaredError << " / " << c.pixels;
    }
    // Against the library's logarithm, away from the halfway tenths.
    std::mt19937 random(9);
    for (int k = 0; k < 10000; ++k) {
        const std::uint64_t pixels = 1 + random() % 5000000, squaredError = 1 + random() % (pixels * 3000);
        const double decibels = 10 * std::log10(195075.0 * double(pixels) / double(squaredError));
        const double tenths = decibels * 10;
        if (std::abs(tenths - std::floor(tenths) - 0.5) < 1e-6)
            continue;
        ASSERT_EQ(psnrOf(squaredError, pixels).tenths, int(std::floor(tenths + 0.5))) << squaredError << " / " << pixels;
    }
}

// The reducer reads pixels through the decoder: the colours colorAt() gives
// at every depth and in every layout of 32-bit words, and 24-bit runs and
// 32-bit ones of blue, green, red and alpha handed over as they are stored.
TEST(ReduceInput, DecoderGivesTheColoursOfColorAtAtEveryDepth)
{
    std::mt19937 random(99);
    struct Layout {
        int depth;
        Words32 words32;
    };
    // At 32 bits the fourth byte as alpha, unused, or words read by masks.
    const Layout layouts[] = {{1, Words32::blueGreenRedAlpha},  {4, Words32::blueGreenRedAlpha},
                              {8, Words32::blueGreenRedAlpha},  {16, Words32::blueGreenRedAlpha},
                              {24, Words32::blueGreenRedAlpha}, {32, Words32::blueGreenRedAlpha},
                              {32, Words32::blueGreenRedOpaque}, {32, Words32::byMasks}};
    for (const Layout& layout : layouts) {
        const int depth = layout.depth;
        const std::int32_t width = 37;
        const std::size_t bytesPerPixel = std::size_t(depth + 7) / 8;
        std::vector<std::uint8_t> bytes(std::size_t(width) * bytesPerPixel);
        for (std::uint8_t& b : bytes)
            b = std::uint8_t(random());
        Picture picture = pictureInMemory(width, 1, depth, bytes);
        picture.wordChannels = depth == 32 ? WordChannels::ofMasks(0xFF, 0xFF00, 0xFF0000, 0xFF000000)
                                           : WordChannels::ofMasks(0x0F00, 0x00F0, 0x000F, 0xF000);
        picture.words32 = layout.words32;
        if (picture.palettized) {
            picture.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
            for (int i = 0; i < paletteEntryCount; ++i) {
                picture.palette[i] = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
                picture.paletteAlpha[i] = std::uint8_t(random());
            }
        }
        const PixelFormat format = picture.format();
        const ColorDecoder decoder(format);
        std::vector<PixelColor> decoded(static_cast<std::size_t>(width));
        decoder.decode(picture.pixels.data(), std::size_t(width), decoded.data());
        std::vector<std::uint32_t> words;
        PixelColor scratch[5];
        decoder.forEachRun(picture.pixels.data(), std::size_t(width), scratch, 5,
                           [&](const std::uint8_t* run, std::size_t count, int pixelBytes) {
                               EXPECT_EQ(pixelBytes, depth == 24 ? 3 : 4);
                               // Bytes as they are stored only where they are the colours.
                               if (depth == 32 && layout.words32 != Words32::blueGreenRedAlpha) {
                                   EXPECT_EQ(run, reinterpret_cast<const std::uint8_t*>(scratch));
                               }
                               for (std::size_t i = 0; i < count; ++i)
                                   words.push_back(pixelBytes == 3 ? pixelWord<3>(run + 3 * i) : pixelWord<4>(run + 4 * i));
                           });
        ASSERT_EQ(words.size(), std::size_t(width));
        for (std::size_t i = 0; i < std::size_t(width); ++i) {
            const PixelColor expected = colorAt(format, picture.pixels.data() + i * bytesPerPixel);
            const std::uint32_t word = std::uint32_t(expected.blue) | std::uint32_t(expected.green) << 8 |
                                       std::uint32_t(expected.red) << 16 | std::uint32_t(expected.alpha) << 24;
            ASSERT_EQ(words[i], word) << "depth " << depth << " layout " << int(layout.words32) << ", pixel " << i;
            ASSERT_EQ(std::memcmp(&decoded[i], &expected, sizeof expected), 0) << "depth " << depth << " layout " << int(layout.words32) << ", pixel " << i;
        }
    }
}
