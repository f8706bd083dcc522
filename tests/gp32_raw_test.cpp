// The raw GP32 picture writer.
#include <gtest/gtest.h>

#include <vector>

#include "gp32/RawWriter.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

// Builds the picture in memory, so that the order of rows and bytes is checked at the writer
// alone, with no reader or command line before it.
TEST(Gp32Raw, WordsFollowTheBufferRowByRowLowByteFirst)
{
    TempDir dir;
    Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.bitsPerPixel = 24;
    picture.bytesPerPixel = 3;
    // 2 x 2 pixels of 3 bytes, with no padding between rows. A false result means the buffer was
    // obtained, and the copy below needs all 12 bytes.
    ASSERT_FALSE(picture.pixels.allocate(12));
    const std::uint8_t bgr[] = {0, 0, 255, /**/ 0, 255, 0, /**/ 255, 0, 0, /**/ 255, 255, 255};
    std::copy(std::begin(bgr), std::end(bgr), picture.pixels.data());
    PictureView view(picture);
    EXPECT_FALSE(saveGp32(dir.file("out.gp32").c_str(), view));
    // Red is 31 << 11 with the flag in bit 0, 0xF801, stored as 01 F8. Green is 31 << 6 | 1 =
    // 0x07C1 and blue 31 << 1 | 1 = 0x003F. Pixels of 24 bits have no alpha of their own, so each
    // flag is set.
    EXPECT_EQ(readBytes(dir.file("out.gp32")), (std::vector<std::uint8_t>{0x01, 0xF8, 0xC1, 0x07, 0x3F, 0x00, 0xFF, 0xFF}));
}

TEST(Gp32Raw, WholeProgramWritesTwoBytesPerPixel)
{
    // Large enough to cross the output buffer more than once.
    TempDir dir;
    const std::int32_t width = 1001, height = 300;
    BitmapBuilder bmp;
    bmp.size(width, height, 32);
    bmp.pixels.resize(std::size_t(width * height * 4));
    // Channel c of pixel p is 29p + 7c modulo 256. As 29 is odd, 256 pixels in a row take each
    // channel through all its values, alpha on both sides of 128 included.
    for (std::size_t i = 0; i < bmp.pixels.size(); ++i)
        bmp.pixels[i] = std::uint8_t(i * 7 + i / 4);
    writeBytes(dir.file("in.bmp"), bmp.build());
    // With -f the words keep the order of the file's rows, so that pixel p below is word p of the
    // output.
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32"), "-f"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Loading a 1001x300 32bits (0 colors) picture...\n");
    const std::vector<std::uint8_t> out = readBytes(dir.file("out.gp32"));
    // Stops the test on a wrong size, as the loop below indexes the output without a check.
    ASSERT_EQ(out.size(), std::size_t(2 * width * height));
    for (std::size_t p = 0; p < std::size_t(width * height); ++p) {
        const std::uint8_t* px = &bmp.pixels[4 * p];
        // Pixel 5 is 145, 152, 159, 166: red 19, green 19, blue 18 and the flag give 0x9CE5. Alpha
        // of exactly 128 leaves the flag clear.
        const unsigned word = (px[2] >> 3) << 11 | (px[1] >> 3) << 6 | (px[0] >> 3) << 1 | (px[3] > 128);
        ASSERT_EQ(out[2 * p] | out[2 * p + 1] << 8, word) << p;
    }
}

TEST(Gp32Raw, SixteenBitAlphaMaskSetsTheFlagWhereTheFileHasOne)
{
    // Words 1-5-5-5: white and black, each with the top bit set and clear.
    // An alpha mask counts with compression 6, or with an information header
    // of 56 bytes or more; else alpha is 255 and every flag is set.
    struct Case {
        std::uint32_t compression;
        std::uint32_t infoHeaderSize;
        std::vector<std::uint32_t> masks;
        std::vector<std::uint8_t> raw;
    };
    // One bit of alpha widens to 0 or 255, so the flag repeats the top bit: 0x7FFF becomes 0xFFFE,
    // and 0x8000 becomes 0x0001.
    const std::vector<std::uint8_t> flagsFromAlpha{0xFF, 0xFF, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x00};
    const std::vector<std::uint8_t> allFlags{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00};
    const Case cases[] = {
        {6, 40, {0x7C00, 0x03E0, 0x001F, 0x8000}, flagsFromAlpha},
        {3, 56, {0x7C00, 0x03E0, 0x001F, 0x8000}, flagsFromAlpha},
        {3, 124, {0x7C00, 0x03E0, 0x001F, 0x8000}, flagsFromAlpha},
        {3, 124, {0x7C00, 0x03E0, 0x001F, 0}, allFlags},
        // Three masks after a 40-byte header: what follows them is no mask.
        {3, 40, {0x7C00, 0x03E0, 0x001F}, allFlags},
        {0, 40, {}, allFlags},
    };
    TempDir dir;
    for (const Case& c : cases) {
        BitmapBuilder bmp;
        // The words 0xFFFF, 0x7FFF, 0x8000 and 0x0000, low byte first. With a single row, the
        // order of rows cannot matter, so -f is not needed.
        bmp.size(4, 1, 16).withPixels({0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00});
        bmp.compression = c.compression;
        bmp.infoHeaderSize = c.infoHeaderSize;
        bmp.masks = c.masks;
        writeBytes(dir.file("in.bmp"), bmp.build());
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readBytes(dir.file("out.gp32")), c.raw) << c.compression << ", " << c.infoHeaderSize;
    }
}

TEST(Gp32Raw, EightBitPixelsAreLookedUpInThePalette)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(3, 1, 8).withPixels({2, 0, 1});
    // Entries are blue, green, red: index 2 is red and gives 0xF801. The indices 2, 0, 1 differ
    // from their positions, so a writer that ignored them would fail.
    bmp.withPalette({0, 0, 0, /**/ 255, 255, 255, /**/ 0, 0, 255});
    writeBytes(dir.file("in.bmp"), bmp.build());
    EXPECT_EQ(runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("out.gp32")), (std::vector<std::uint8_t>{0x01, 0xF8, 0x01, 0x00, 0xFF, 0xFF}));
}
