// colorAt, the colour of one stored pixel, at every depth the readers make:
// palette entries with and without alpha of their own, 16-bit words through
// their channel masks, 24 and 32 bits.
#include <gtest/gtest.h>

#include <vector>

#include "gp32/PixelColor.h"
#include "picture/Picture.h"
#include "support/MemoryPicture.h"
#include "support/PictureReference.h"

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
