// gp32view's bitmaps: a raw picture becomes 32-bit rows and an index stream
// 8-bit rows with its palette, every header field in its place, in a file the
// converter reads back; and the size of the stored rows, which bounds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32view/BitmapWriter.h"
#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

TEST(Gp32ViewBitmap, RawPictureBecomesA32BitBitmapBottomRowFirst)
{
    TempDir dir;
    // Top row: red with the flag, green without; bottom row: blue, and 1/1/1.
    writeBytes(dir.file("in.raw"), littleEndianWords({0xF801, 0x07C0, 0x003F, 0x0843}));
    const ViewerRun run = runViewerWith({"--width", "2", dir.file("in.raw"), dir.file("out.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, "");

    const Bytes bmp = readBytes(dir.file("out.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 16u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(field32(bmp, 2), 70u);   // file size
    EXPECT_EQ(field32(bmp, 10), 54u);  // pixel data offset
    EXPECT_EQ(field32(bmp, 14), 40u);  // information header size
    EXPECT_EQ(field32(bmp, 18), 2u);
    EXPECT_EQ(field32(bmp, 22), 2u);  // positive height: bottom row first
    EXPECT_EQ(field16(bmp, 26), 1u);
    EXPECT_EQ(field16(bmp, 28), 32u);
    EXPECT_EQ(field32(bmp, 30), 0u);  // no compression
    EXPECT_EQ(field32(bmp, 34), 16u);
    EXPECT_EQ(field32(bmp, 46), 0u);
    const Bytes pixels(bmp.begin() + 54, bmp.end());
    EXPECT_EQ(pixels, (Bytes{255, 0, 0, 255, /**/ 8, 8, 8, 255, /**/ 0, 0, 255, 255, /**/ 0, 255, 0, 0}));
}

TEST(Gp32ViewBitmap, IndexStreamBecomesAn8BitBitmapWithItsPalette)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    // Two rows of three: each stored row gets one fill byte.
    writeBytes(dir.file("in.idx"), {1, 2, 3, 0xFD, 0xFE, 0xFF});
    const ViewerRun run =
        runViewerWith({"--width=3", "--palette", dir.file("pal.gp32"), dir.file("in.idx"), dir.file("out.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;

    const Bytes bmp = readBytes(dir.file("out.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 1024u + 8u);
    EXPECT_EQ(field32(bmp, 2), 1086u);
    EXPECT_EQ(field32(bmp, 10), 1078u);
    EXPECT_EQ(field32(bmp, 14), 40u);
    EXPECT_EQ(field32(bmp, 18), 3u);
    EXPECT_EQ(field32(bmp, 22), 2u);
    EXPECT_EQ(field16(bmp, 28), 8u);
    EXPECT_EQ(field32(bmp, 34), 8u);
    EXPECT_EQ(field32(bmp, 46), 256u);
    for (unsigned i = 0; i < 256; ++i) {
        const PixelColor color = decodeGp32Color(Gp32Color(i * 0x0101u));
        const Bytes expected{color.blue, color.green, color.red, 0};
        ASSERT_EQ(Bytes(bmp.begin() + 54 + 4 * i, bmp.begin() + 58 + 4 * i), expected) << i;
    }
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{0xFD, 0xFE, 0xFF, 0, 1, 2, 3, 0}));
}

TEST(Gp32ViewBitmap, WhatTheViewerWritesTheConverterReadsBack)
{
    TempDir dir;
    writeBytes(dir.file("pal.gp32"), countingPalette());
    writeBytes(dir.file("in.idx"), {1, 2, 3, 4, 5});
    ASSERT_EQ(runViewerWith({"--width", "5", "--palette", dir.file("pal.gp32"), dir.file("in.idx"),
                             dir.file("out.bmp")})
                  .status,
              0);
    Picture picture;
    ::testing::internal::CaptureStdout();
    const bool failed = picture.loadBitmap(dir.file("out.bmp").c_str()) || picture.readRows();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Loading a 5x1 8bits (256 colors) picture...\nReading palette...\n");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(picture.palettized);
    EXPECT_EQ(Bytes(picture.pixels.data(), picture.pixels.data() + picture.pixels.size()), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(gp32PaletteColor(picture.palette[255]), 0xFFFEu);
}

TEST(Gp32ViewRefusals, SizeOfTheStoredRowsIsWhatCounts)
{
    // 32-bit rows have no fill; 8-bit rows are padded to 4 bytes.
    EXPECT_EQ(storedPixelBytes(536870911, 1, 32), 2147483644u);
    EXPECT_EQ(storedPixelBytes(1, 536870911, 32), 2147483644u);
    EXPECT_GT(storedPixelBytes(536870912, 1, 32), largestPixelDataBytes);
    EXPECT_EQ(storedPixelBytes(5, 3, 8), 24u);
    EXPECT_EQ(storedPixelBytes(2147483644, 1, 8), 2147483644u);
    EXPECT_GT(storedPixelBytes(2147483645, 1, 8), largestPixelDataBytes);
    EXPECT_GT(storedPixelBytes(1, 536870912, 8), largestPixelDataBytes);
}
