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
    // entries 16 and 17 are made of pixel bytes, the rest are zero.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(8, 1, 4).withPixels({0x00, 0x00, 0xF8, 0x00, /**/ 0xFF, 0xFF, 0xFF, 0xFF});
    for (int i = 0; i < 16; ++i)
        bmp.palette.insert(bmp.palette.end(), {std::uint8_t(i * 16), std::uint8_t(255 - i * 16), std::uint8_t(i * 8), 0});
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
    for (int i = 0; i < 16; ++i) {
        const unsigned blue = unsigned(i * 16), green = unsigned(255 - i * 16), red = unsigned(i * 8);
        EXPECT_EQ(entryAt(file, i), (red >> 3) << 11 | (green >> 3) << 6 | (blue >> 3) << 1) << "entry " << i;
    }
    EXPECT_EQ(entryAt(file, 16), 0xF800u) << "pixel bytes 00 00 F8 00";
    EXPECT_EQ(entryAt(file, 17), 0xFFFEu) << "pixel bytes FF FF FF FF";
    for (int i = 18; i < 256; ++i)
        EXPECT_EQ(entryAt(file, i), 0u) << "entry " << i;
}
