// The nearest palette entry of the colour reducer against every entry tried
// by hand: random palettes with repeated entries, colours on the borders
// between entries, busy cells that get a table of their own, and the two
// pixel layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "gp32/ColorLevels.h"
#include "gp32/NearestEntry.h"
#include "support/ReferenceNearest.h"

namespace {

struct Palette {
    Gp32Color words[paletteEntryCount] = {};
    int count = 0;
};

// `count` random entries, some of them repeats of earlier ones and some
// the neighbours of earlier ones, so that ties and near ties are common.
Palette randomPalette(std::mt19937& random, int count)
{
    Palette palette;
    palette.count = count;
    for (int i = 0; i < count; ++i) {
        const unsigned draw = random();
        if (i > 0 && draw % 5 == 0) {
            palette.words[i] = palette.words[random() % unsigned(i)];
        } else if (i > 0 && draw % 5 == 1) {
            const Gp32Color near = palette.words[random() % unsigned(i)];
            palette.words[i] = Gp32Color(near ^ (2u << (random() % 15)));
        } else {
            palette.words[i] = Gp32Color(random() & 0xFFFE);
        }
    }
    return palette;
}

// Colours of every kind: anywhere, halfway between two entries (exactly,
// where the halves are whole), and within a few steps of one entry.
PixelColor randomColor(std::mt19937& random, const Palette& palette)
{
    const unsigned kind = random() % 3;
    if (kind == 0)
        return PixelColor{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 255};
    const PixelColor a = decodeGp32Color(palette.words[random() % unsigned(palette.count)]);
    if (kind == 1) {
        const PixelColor b = decodeGp32Color(palette.words[random() % unsigned(palette.count)]);
        return PixelColor{std::uint8_t((a.blue + b.blue) / 2), std::uint8_t((a.green + b.green) / 2),
                          std::uint8_t((a.red + b.red) / 2), 255};
    }
    auto nudge = [&random](int v) { return std::uint8_t(std::min(255, std::max(0, v + int(random() % 9) - 4))); };
    return PixelColor{nudge(a.blue), nudge(a.green), nudge(a.red), 255};
}

std::unique_ptr<NearestEntry> makeMapper()
{
    std::unique_ptr<NearestEntry> mapper(new NearestEntry);
    EXPECT_FALSE(mapper->allocate());
    return mapper;
}

}  // namespace

TEST(ReduceNearest, AgreesWithEveryEntryTriedOnRandomPalettesAndColours)
{
    std::mt19937 random(20240611);
    const std::unique_ptr<NearestEntry> mapper = makeMapper();
    for (int trial = 0; trial < 60; ++trial) {
        const int counts[] = {1, 2, 3, 16, 17, 100, 255, 256};
        const Palette palette = randomPalette(random, counts[trial % 8]);
        const int first = trial % 2 == 0 ? 0 : NearestEntry::firstOpaque(palette.count);
        mapper->reset(palette.words, first, palette.count);
        for (int k = 0; k < 3000; ++k) {
            const PixelColor c = randomColor(random, palette);
            ASSERT_EQ(mapper->nearest(c.red, c.green, c.blue),
                      nearestByHand(palette.words, first, palette.count, c.red, c.green, c.blue))
                << "trial " << trial << ", colour " << int(c.red) << "," << int(c.green) << "," << int(c.blue);
        }
    }
}

// Equally near entries on every side of the colour: the lowest index wins,
// in whatever order the palette holds them.
TEST(ReduceNearest, TiesGoToTheLowestIndex)
{
    // Red levels 0 and 2 widen to 0 and 16: red 8 is halfway.
    const Gp32Color low = levelsWord(0, 10, 10), high = levelsWord(2, 10, 10);
    struct Case {
        const char* what;
        std::vector<Gp32Color> entries;
        int first;
        int expected;
    };
    const Case cases[] = {
        {"lower entry first", {low, high}, 0, 0},
        {"higher entry first", {high, low}, 0, 0},
        {"after a farther one", {levelsWord(31, 31, 31), high, low}, 0, 1},
        {"the same entry twice", {high, high, low, low}, 0, 0},
        {"entry 0 passed over", {low, high, high}, 1, 1},
        {"entry 0 the only one", {low}, NearestEntry::firstOpaque(1), 0},
    };
    const std::unique_ptr<NearestEntry> mapper = makeMapper();
    for (const Case& c : cases) {
        Gp32Color palette[paletteEntryCount] = {};
        std::copy(c.entries.begin(), c.entries.end(), palette);
        mapper->reset(palette, c.first, int(c.entries.size()));
        const std::uint8_t green = widenChannel5(10), blue = widenChannel5(10);
        EXPECT_EQ(mapper->nearest(8, green, blue), c.expected) << c.what;
        EXPECT_EQ(nearestByHand(palette, c.first, int(c.entries.size()), 8, green, blue), c.expected) << c.what;
    }
}

// Pixels in runs, many to a cell so that busy cells get their tables while
// the run is mapped; 3-byte rows give the same indices as 4-byte ones, and
// the totals are the sums of the squared differences of the opaque pixels.
TEST(ReduceNearest, RunsOfBothLayoutsAgreeWithTheRuleAndCountTheirError)
{
    std::mt19937 random(7);
    const std::unique_ptr<NearestEntry> mapper = makeMapper();
    for (int trial = 0; trial < 6; ++trial) {
        const Palette palette = randomPalette(random, trial % 2 == 0 ? 256 : 40);
        const int first = 1;
        mapper->reset(palette.words, first, palette.count);
        // A few cells, each met thousands of times, and stray colours.
        std::vector<PixelColor> colors;
        for (int k = 0; k < 40000; ++k) {
            PixelColor c = k % 10 == 0 ? randomColor(random, palette)
                                       : PixelColor{std::uint8_t(64 + random() % 16), std::uint8_t(120 + random() % 8),
                                                    std::uint8_t(200 + random() % 24), 255};
            c.alpha = k % 97 == 0 ? std::uint8_t(random() % 129) : std::uint8_t(129 + random() % 127);
            colors.push_back(c);
        }
        std::vector<std::uint8_t> bgr;
        for (const PixelColor& c : colors)
            bgr.insert(bgr.end(), {c.blue, c.green, c.red});

        std::vector<std::uint8_t> fromColors(colors.size()), fromBgr(colors.size());
        MappingTotals colorTotals, bgrTotals;
        mapper->mapRun(colors.data(), colors.size(), fromColors.data(), 0, colorTotals);
        mapper->mapRun(bgr.data(), colors.size(), 3, fromBgr.data(), 0, bgrTotals);

        MappingTotals expected;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const PixelColor& c = colors[i];
            const int nearest = nearestByHand(palette.words, first, palette.count, c.red, c.green, c.blue);
            ASSERT_EQ(fromBgr[i], nearest) << "trial " << trial << ", pixel " << i;
            if (c.alpha <= 128) {
                ASSERT_EQ(fromColors[i], 0) << "transparent pixel " << i;
                continue;
            }
            ASSERT_EQ(fromColors[i], nearest) << "trial " << trial << ", pixel " << i;
            expected.squaredError += std::uint64_t(squaredDifference(palette.words[nearest], c.red, c.green, c.blue));
            ++expected.pixels;
        }
        EXPECT_EQ(colorTotals.pixels, expected.pixels);
        EXPECT_EQ(colorTotals.squaredError, expected.squaredError);
        EXPECT_EQ(bgrTotals.pixels, colors.size());
    }
}

// Every colour of the cube against a sparse palette: cells far from all
// entries, and cells that every entry reaches.
TEST(ReduceNearest, EveryColourAgainstAFewEntries)
{
    Gp32Color palette[paletteEntryCount] = {levelsWord(0, 0, 0), levelsWord(31, 31, 31), levelsWord(16, 0, 31),
                                            levelsWord(3, 28, 9), levelsWord(16, 0, 31)};
    const std::unique_ptr<NearestEntry> mapper = makeMapper();
    mapper->reset(palette, 0, 5);
    for (int red = 0; red < 256; red += 3)
        for (int green = 0; green < 256; green += 1)
            for (int blue = 0; blue < 256; blue += 5)
                ASSERT_EQ(mapper->nearest(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)),
                          nearestByHand(palette, 0, 5, red, green, blue))
                    << red << "," << green << "," << blue;
}
