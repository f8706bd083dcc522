// The colour words the converter writes (the GP32 word of the raw picture,
// its palette form, the 5-6-5 value of the C source), and the way back to a
// colour that the viewer takes.
#include <gtest/gtest.h>

#include "gp32/ColorEncoding.h"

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

TEST(Gp32ViewColor, EveryWordDecodesToAColourThatEncodesBackToIt)
{
    for (unsigned word = 0; word <= 0xFFFF; ++word) {
        const PixelColor color = decodeGp32Color(Gp32Color(word));
        ASSERT_EQ(Gp32Encoding::encode(color.blue, color.green, color.red, color.alpha), word) << word;
        ASSERT_EQ(color.alpha, (word & 1) != 0 ? 255 : 0) << word;
    }
}
