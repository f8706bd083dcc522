// Colour words, colorAt at every depth, and the row encoder against colorAt.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32/PixelEncoder.h"
#include "picture/Picture.h"
#include "support/MemoryPicture.h"

// Checks the colour path from stored pixel bytes to 16-bit words in three steps, each leaning on
// the one before. Known colours first pin both encodings to literal words, then small pictures pin
// what colorAt reads at each depth. Last, random pictures go through PixelEncoder, and its values
// must equal colorAt's result put through the same encoding, so that comparison is only as good as
// the first two steps.
TEST(Gp32Color, WordsOfTheUsualColours)
{
    struct Case {
        unsigned blue, green, red, alpha;
        Gp32Color gp32;
        Rgb565 rgb565;
    };
    // Channels stand in blue, green, red order, so {0, 0, 255, 255} is red. The GP32 word holds
    // five bits each of red, green and blue above the flag in bit 0: full green is 31 << 6 =
    // 0x07C0, and the flag makes it 0x07C1.
    const Case cases[] = {
        {0, 0, 255, 255, 0xF801, 0xF800},   // red
        {0, 255, 0, 255, 0x07C1, 0x07E0},   // green
        {255, 0, 0, 255, 0x003F, 0x001F},   // blue
        {255, 255, 255, 255, 0xFFFF, 0xFFFF},
        {0, 0, 0, 255, 0x0001, 0x0000},
        {255, 255, 255, 0, 0xFFFE, 0xFFFF},  // alpha takes no part in 5-6-5
        {0, 0, 0, 128, 0x0000, 0x0000},      // the flag needs alpha above 128
        {0, 0, 0, 129, 0x0001, 0x0000},
        {7, 7, 7, 0, 0x0000, 0x0020},        // 7 and 8 straddle the 5-bit cut
        {8, 8, 8, 0, 0b00001'00001'00001'0, 0b00001'000010'00001},
        {0, 3, 0, 0, 0x0000, 0x0000},        // and 3 and 4 the 6-bit cut of green
        {0, 4, 0, 0, 0x0000, 0x0020},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gp32Encoding::encode(c.blue, c.green, c.red, c.alpha), c.gp32);
        EXPECT_EQ(Rgb565Encoding::encode(c.blue, c.green, c.red, c.alpha), c.rgb565);
    }
    // The palette form leaves bit 0 clear whatever the fourth byte holds: white with 255 there
    // gives 0xFFFE, not 0xFFFF.
    EXPECT_EQ(gp32PaletteColor({255, 255, 255, 255}), 0xFFFE);
    EXPECT_EQ(gp32PaletteColor({0, 0, 255, 0}), 0xF800);
    EXPECT_EQ(gp32PaletteColor({0, 255, 0, 0}), 0x07C0);
    EXPECT_EQ(gp32PaletteColor({255, 0, 0, 0}), 0x003E);
}

TEST(Gp32Color, ColorAtReadsEachDepthItsOwnWay)
{
    Picture eight = pictureInMemory(2, 1, 8, {0, 200});
    eight.palette[200] = {10, 20, 30, 40};
    const PixelColor fromPalette = eight.colorAt(0, 1);
    // The palette entry's fourth byte, 40, must not come out as alpha; without paletteAlpha the
    // pixel is opaque. The parentheses keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ((std::vector<int>{fromPalette.blue, fromPalette.green, fromPalette.red, fromPalette.alpha}),
              (std::vector<int>{10, 20, 30, 255}));
    // A palette with alpha of its own (a PNG's tRNS) gives each entry's alpha.
    eight.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
    eight.paletteAlpha[200] = 128;
    // paletteAlpha is indexed by palette entry, not by pixel: pixel 0 holds index 0 and pixel 1
    // holds index 200.
    eight.paletteAlpha[0] = 129;
    EXPECT_EQ(eight.colorAt(0, 1).alpha, 128);
    EXPECT_EQ(eight.colorAt(0, 0).alpha, 129);

    // Rows follow each other without padding, so row 1 of this one-pixel-wide picture starts at
    // byte 3.
    const Picture rgb = pictureInMemory(1, 2, 24, {1, 2, 3, 4, 5, 6});
    const PixelColor second = rgb.colorAt(1, 0);
    EXPECT_EQ((std::vector<int>{second.blue, second.green, second.red, second.alpha}),
              (std::vector<int>{4, 5, 6, 255}));

    const Picture rgba = pictureInMemory(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8});
    const PixelColor withAlpha = rgba.colorAt(0, 1);
    EXPECT_EQ((std::vector<int>{withAlpha.blue, withAlpha.green, withAlpha.red, withAlpha.alpha}),
              (std::vector<int>{5, 6, 7, 8}));

    // Depths other than 8, 24 and 32 read as opaque black, even with every stored byte 0xFF. Depth
    // 0 gets an empty buffer.
    for (int depth : {1, 4, 16, 0, 15, 64}) {
        const Picture other = pictureInMemory(1, 1, depth, std::vector<std::uint8_t>(std::size_t((depth + 7) / 8), 0xFF));
        const PixelColor fixed = other.colorAt(0, 0);
        EXPECT_EQ((std::vector<int>{fixed.blue, fixed.green, fixed.red, fixed.alpha}),
                  (std::vector<int>{0, 0, 0, 255}))
            << depth;
    }
}

template <typename Encoding>
void expectEncoderMatchesColorAt(const Picture& picture)
{
    const PixelEncoder<Encoding> encoder(picture);
    std::vector<std::uint16_t> values(picture.pixelCount());
    // In uneven pieces, so that a piece starting mid-row is covered.
    for (std::size_t first = 0; first < values.size(); first += 7) {
        // The last piece may be short: 65 pixels make nine pieces of 7 and one of 2.
        const std::size_t count = std::min<std::size_t>(7, values.size() - first);
        // The callback's index counts from the start of the piece, so first is added to place the
        // value in the whole picture.
        encoder.encode(first, count, [&](std::size_t i, std::uint16_t v) { values[first + i] = v; });
    }
    for (std::int32_t r = 0; r < picture.height; ++r)
        for (std::int32_t c = 0; c < picture.width; ++c) {
            const PixelColor color = picture.colorAt(r, c);
            // A failed assertion leaves only this helper, so the caller still goes on to the other
            // encoding and depths.
            ASSERT_EQ(values[std::size_t(r) * std::size_t(picture.width) + std::size_t(c)],
                      Encoding::encode(color.blue, color.green, color.red, color.alpha))
                << "depth " << picture.bitsPerPixel << " at " << r << "," << c;
        }
}

TEST(Gp32Color, EncoderGivesTheValuesOfColorAtAtEveryDepth)
{
    // The fixed seed gives the same pictures on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    // 8 twice: the second time with an alpha for each palette entry.
    int round = 0;
    for (int depth : {8, 8, 24, 32, 16, 4, 0}) {
        const std::int32_t width = 13, height = 5;
        std::vector<std::uint8_t> bytes(std::size_t(width * height * ((depth + 7) / 8)));
        for (std::uint8_t& b : bytes)
            b = std::uint8_t(random());
        Picture picture = pictureInMemory(width, height, depth, bytes);
        if (picture.palettized)
            for (int i = 0; i < paletteEntryCount; ++i)
                picture.palette[i] = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()),
                                      std::uint8_t(random())};
        // The short circuit lets round advance only at depth 8: it is 0 the first time and 1 the
        // second, when the alphas are added.
        if (depth == 8 && round++ == 1) {
            picture.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
            for (int i = 0; i < paletteEntryCount; ++i)
                picture.paletteAlpha[i] = std::uint8_t(random());
        }
        expectEncoderMatchesColorAt<Gp32Encoding>(picture);
        expectEncoderMatchesColorAt<Rgb565Encoding>(picture);
    }
}
