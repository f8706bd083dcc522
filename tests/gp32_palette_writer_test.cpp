// The GP32 palette file written beside the index stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gp32/PaletteWriter.h"
#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned entryAt(const Bytes& file, int index)
{
    return unsigned(file[std::size_t(2 * index)]) | unsigned(file[std::size_t(2 * index + 1)]) << 8;
}

Picture palettizedPicture()
{
    Picture picture;
    picture.width = 1;
    picture.height = 1;
    picture.bitsPerPixel = 8;
    picture.bytesPerPixel = 1;
    picture.colorCount = 256;
    picture.palettized = true;
    picture.palette = std::make_unique<PaletteEntry[]>(paletteEntryCount);
    EXPECT_FALSE(picture.pixels.allocate(1));
    picture.pixels.data()[0] = 0;
    return picture;
}

}  // namespace

TEST(Gp32Palette, EntriesAreGp32WordsLowByteFirstWithTheFlagClear)
{
    struct Entry {
        PaletteEntry color;  // blue, green, red, reserved
        unsigned word;
    };
    // The reserved byte is no alpha: even 255 there leaves the flag clear.
    const Entry entries[] = {
        {{255, 255, 255, 255}, 0xFFFE},  // white
        {{0, 0, 255, 0}, 0xF800},        // red
        {{0, 255, 0, 0}, 0x07C0},        // green
        {{255, 0, 0, 0}, 0x003E},        // blue
        {{0x07, 0x0F, 0x17, 0}, 0x1040},  // the low 3 bits of each colour are dropped
        {{0x18, 0x28, 0x88, 0}, 0x8946},
    };
    TempDir dir;
    Picture picture = palettizedPicture();
    for (std::size_t i = 0; i < std::size(entries); ++i)
        picture.palette[i] = entries[i].color;
    picture.palette[255] = {255, 0, 0, 0};

    EXPECT_FALSE(writeGp32Palette(dir.file("out.pal").c_str(), picture.palette.get()));
    const Bytes file = readBytes(dir.file("out.pal"));
    ASSERT_EQ(file.size(), 512u);
    EXPECT_EQ(file[0], 0xFE);
    EXPECT_EQ(file[1], 0xFF);
    for (std::size_t i = 0; i < std::size(entries); ++i)
        EXPECT_EQ(entryAt(file, int(i)), entries[i].word) << "entry " << i;
    for (int i = int(std::size(entries)); i < 255; ++i)
        EXPECT_EQ(entryAt(file, i), 0u) << "entry " << i;
    EXPECT_EQ(entryAt(file, 255), 0x003Eu);
}

TEST(Gp32Palette, FourBitPictureTakesEveryEntryFromTheFileAndZeroPastItsEnd)
{
    // Sixteen palette entries, then the pixel bytes, then the end of the file:
    // entries 16 and 17 are made of pixel bytes, the rest are zero. The
    // sixteen are colours of known, different words: 5 bits a channel (red,
    // green, blue from the top), the low 3 bits cut off, the flag clear.
    struct Known {
        std::uint8_t blue, green, red;
        unsigned word;
    };
    const Known known[16] = {
        {255, 255, 255, 0xFFFE},              // white: FE FF in the file
        {0, 0, 255, 0xF800},                  // red
        {0, 255, 0, 0x07C0},                  // green
        {255, 0, 0, 0x003E},                  // blue
        {255, 255, 0, 0x07FE},                // cyan
        {255, 0, 255, 0xF83E},                // magenta
        {0, 255, 255, 0xFFC0},                // yellow
        {8, 8, 8, 0b00001'00001'00001'0},     // 8 is 1
        {0, 0, 8, 0b00001'00000'00000'0},     // in red,
        {0, 8, 0, 0b00000'00001'00000'0},     // in green
        {8, 0, 0, 0b00000'00000'00001'0},     // and in blue
        {132, 132, 132, 0b10000'10000'10000'0},
        {0x80, 0x40, 0x20, 0b00100'01000'10000'0},
        {0x07, 0x0F, 0x17, 0b00010'00001'00000'0},  // 7 is 0, 15 is 1, 23 is 2
        {0x0F, 0x17, 0x1F, 0b00011'00010'00001'0},
        {0x18, 0x28, 0x88, 0b10001'00101'00011'0},
    };
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(8, 1, 4).withPixels({0x00, 0x00, 0xF8, 0x00, /**/ 0xFF, 0xFF, 0xFF, 0xFF});
    for (const Known& k : known)
        bmp.palette.insert(bmp.palette.end(), {k.blue, k.green, k.red, 0});
    const Bytes source = bmp.build();
    ASSERT_EQ(source.size(), 14u + 40u + 64u + 8u);
    writeBytes(dir.file("in.bmp"), source);

    const std::string palette = dir.file("out.pal");
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-pgp32", palette});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Loading a 8x1 4bits (16 colors) picture...\nReading palette...\n"
                          "Already palettized. Skip PALETTIZATION sequence!\nSaving GP32 palette file '" +
                              palette + "'...\n");
    const Bytes file = readBytes(palette);
    ASSERT_EQ(file.size(), 512u);
    EXPECT_EQ(file[0], 0xFE);
    EXPECT_EQ(file[1], 0xFF);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(entryAt(file, i), known[i].word) << "entry " << i;
    EXPECT_EQ(entryAt(file, 16), 0xF800u) << "pixel bytes 00 00 F8 00";
    EXPECT_EQ(entryAt(file, 17), 0xFFFEu) << "pixel bytes FF FF FF FF";
    for (int i = 18; i < 256; ++i)
        EXPECT_EQ(entryAt(file, i), 0u) << "entry " << i;
}
