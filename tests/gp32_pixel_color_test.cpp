// Colour words, colorAt at every depth, and the row encoder against colorAt.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelEncoder.h"
#include "picture/Picture.h"
#include "support/PictureReference.h"
#include "support/MemoryPicture.h"

TEST(Gp32Color, WordsOfTheUsualColours)
{
    struct Case {
        unsigned blue, green, red, alpha;
        Gp32Color gp32;
        Rgb565 rgb565;
    };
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
    EXPECT_EQ(gp32PaletteColor({255, 255, 255, 255}), 0xFFFE);
    EXPECT_EQ(gp32PaletteColor({0, 0, 255, 0}), 0xF800);
    EXPECT_EQ(gp32PaletteColor({0, 255, 0, 0}), 0x07C0);
    EXPECT_EQ(gp32PaletteColor({255, 0, 0, 0}), 0x003E);
}

TEST(Gp32Color, ColorAtReadsEachDepthItsOwnWay)
{
    Picture eight = pictureInMemory(2, 1, 8, {0, 200});
    eight.palette[200] = {10, 20, 30, 40};
    const PixelColor fromPalette = colorAt(eight, 0, 1);
    EXPECT_EQ((std::vector<int>{fromPalette.blue, fromPalette.green, fromPalette.red, fromPalette.alpha}),
              (std::vector<int>{10, 20, 30, 255}));
    // A palette with alpha of its own (a PNG's tRNS) gives each entry's alpha.
    eight.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
    eight.paletteAlpha[200] = 128;
    eight.paletteAlpha[0] = 129;
    EXPECT_EQ(colorAt(eight, 0, 1).alpha, 128);
    EXPECT_EQ(colorAt(eight, 0, 0).alpha, 129);

    const Picture rgb = pictureInMemory(1, 2, 24, {1, 2, 3, 4, 5, 6});
    const PixelColor second = colorAt(rgb, 1, 0);
    EXPECT_EQ((std::vector<int>{second.blue, second.green, second.red, second.alpha}),
              (std::vector<int>{4, 5, 6, 255}));

    const Picture rgba = pictureInMemory(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8});
    const PixelColor withAlpha = colorAt(rgba, 0, 1);
    EXPECT_EQ((std::vector<int>{withAlpha.blue, withAlpha.green, withAlpha.red, withAlpha.alpha}),
              (std::vector<int>{5, 6, 7, 8}));

    // Every palettized depth holds one index byte per pixel.
    for (int depth : {1, 2, 4}) {
        Picture packed = pictureInMemory(2, 1, depth, {0, 1});
        packed.palette[1] = {10, 20, 30, 40};
        const PixelColor index1 = colorAt(packed, 0, 1);
        EXPECT_EQ((std::vector<int>{index1.blue, index1.green, index1.red, index1.alpha}),
                  (std::vector<int>{10, 20, 30, 255}))
            << depth;
    }

    // The reader makes no picture of another depth; one made otherwise is black.
    for (int depth : {0, 15, 64}) {
        const Picture other = pictureInMemory(1, 1, depth, std::vector<std::uint8_t>(std::size_t((depth + 7) / 8), 0xFF));
        const PixelColor fixed = colorAt(other, 0, 0);
        EXPECT_EQ((std::vector<int>{fixed.blue, fixed.green, fixed.red, fixed.alpha}),
                  (std::vector<int>{0, 0, 0, 255}))
            << depth;
    }
}

TEST(Gp32Color, SixteenBitWordsAreDecodedByTheirMasks)
{
    struct Case {
        const char* what;
        WordChannels channels;
        std::uint16_t word;
        int blue, green, red, alpha;
    };
    const WordChannels rgb565 = WordChannels::ofMasks(0xF800, 0x07E0, 0x001F);
    const Case cases[] = {
        // 5 bits widen by repeating their top bits: 16 gives 132, 31 gives 255.
        {"5-5-5 green 16", WordChannels::fiveFiveFive(), 0x0200, 0, 132, 0, 255},
        {"5-5-5 white, bit 15 unused", WordChannels::fiveFiveFive(), 0xFFFF, 255, 255, 255, 255},
        {"5-5-5 red 1", WordChannels::fiveFiveFive(), 0x0400, 0, 0, 8, 255},
        {"5-6-5 green 33", rgb565, 33 << 5, 0, 134, 0, 255},
        {"5-6-5 blue 31", rgb565, 0x001F, 255, 0, 0, 255},
        {"4-4-4-4: v x 17", WordChannels::ofMasks(0x0F00, 0x00F0, 0x000F, 0xF000), 0x5A3C, 204, 51, 170, 85},
        {"1-bit alpha set", WordChannels::ofMasks(0x7C00, 0x03E0, 0x001F, 0x8000), 0x8000, 0, 0, 0, 255},
        {"1-bit alpha clear", WordChannels::ofMasks(0x7C00, 0x03E0, 0x001F, 0x8000), 0x7FFF, 255, 255, 255, 0},
        {"3 bits", WordChannels::ofMasks(0x0007, 0, 0), 0x0005, 0, 0, 182, 255},
        {"2 bits", WordChannels::ofMasks(0, 0x000C, 0), 0x0008, 0, 170, 0, 255},
        {"7 bits", WordChannels::ofMasks(0, 0, 0x007F), 0x0041, 131, 0, 0, 255},
        // 8 bits or more: the top 8; a 16-bit field of the whole word.
        {"8 bits", WordChannels::ofMasks(0xFF00, 0, 0x00FF), 0xA50F, 15, 0, 165, 255},
        {"16 bits", WordChannels::ofMasks(0xFFFF, 0, 0), 0x1234, 0, 0, 0x12, 255},
        {"12 bits", WordChannels::ofMasks(0, 0xFFF0, 0), 0xABCD, 0, 0xAB, 0, 255},
        // Empty masks give 0; an empty alpha mask gives 255.
        {"no masks", WordChannels::ofMasks(0, 0, 0, 0), 0xFFFF, 0, 0, 0, 255},
        // Masks above bit 15 see only zero bits: the field is the mask's width all the same.
        {"mask above the word", WordChannels::ofMasks(0x001F0000, 0x0001FF00, 0, 0xFFFFFFFF), 0xFFFF, 0, 127, 0, 0},
        // The field runs from the lowest to the highest set bit, gaps included.
        {"mask with a gap", WordChannels::ofMasks(0x0011, 0, 0), 0x0011, 0, 0, 17 << 3 | 17 >> 2, 255},
    };
    for (const Case& c : cases) {
        Picture picture = pictureInMemory(1, 1, 16, {std::uint8_t(c.word), std::uint8_t(c.word >> 8)});
        picture.wordChannels = c.channels;
        const PixelColor color = colorAt(picture, 0, 0);
        EXPECT_EQ((std::vector<int>{color.blue, color.green, color.red, color.alpha}),
                  (std::vector<int>{c.blue, c.green, c.red, c.alpha}))
            << c.what;
    }
}

template <typename Encoding>
void expectEncoderMatchesColorAt(const Picture& picture)
{
    const PixelEncoder<Encoding> encoder(picture.format());
    std::vector<std::uint16_t> values(picture.pixelCount());
    // In uneven pieces, so that a piece starting mid-row is covered.
    for (std::size_t first = 0; first < values.size(); first += 7) {
        const std::size_t count = std::min<std::size_t>(7, values.size() - first);
        encoder.encode(picture.pixels.data() + first * std::size_t(picture.bytesPerPixel), count,
                       [&](std::size_t i, std::uint16_t v) { values[first + i] = v; });
    }
    for (std::int32_t r = 0; r < picture.height; ++r)
        for (std::int32_t c = 0; c < picture.width; ++c) {
            const PixelColor color = colorAt(picture, r, c);
            ASSERT_EQ(values[std::size_t(r) * std::size_t(picture.width) + std::size_t(c)],
                      Encoding::encode(color.blue, color.green, color.red, color.alpha))
                << "depth " << picture.bitsPerPixel << " at " << r << "," << c;
        }
}

TEST(Gp32Color, EncoderGivesTheValuesOfColorAtAtEveryDepth)
{
    std::mt19937 random(1234);
    const WordChannels masks[] = {WordChannels::fiveFiveFive(), WordChannels::ofMasks(0xF800, 0x07E0, 0x001F),
                                  WordChannels::ofMasks(0x0F00, 0x00F0, 0x000F, 0xF000),
                                  WordChannels::ofMasks(0x7C00, 0x03E0, 0x001F, 0x8000),
                                  WordChannels::ofMasks(0x00FF, 0xFF00, 0, 0x0003)};
    // 8 twice: the second time with an alpha for each palette entry.
    int round = 0;
    for (int depth : {8, 8, 24, 32, 16, 4, 2, 1}) {
        for (const WordChannels& channels : masks) {
            if (depth != 16 && &channels != masks)
                continue;
            const std::int32_t width = 13, height = 5;
            std::vector<std::uint8_t> bytes(std::size_t(width * height * ((depth + 7) / 8)));
            for (std::uint8_t& b : bytes)
                b = std::uint8_t(random());
            Picture picture = pictureInMemory(width, height, depth, bytes);
            picture.wordChannels = channels;
            if (picture.palettized)
                for (int i = 0; i < paletteEntryCount; ++i)
                    picture.palette[i] = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()),
                                          std::uint8_t(random())};
            if (depth == 8 && round++ == 1) {
                picture.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
                for (int i = 0; i < paletteEntryCount; ++i)
                    picture.paletteAlpha[i] = std::uint8_t(random());
            }
            expectEncoderMatchesColorAt<Gp32Encoding>(picture);
            expectEncoderMatchesColorAt<Rgb565Encoding>(picture);
        }
    }
}
