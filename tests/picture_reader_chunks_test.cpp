// The bitmap reader on pictures large enough that padded rows are read many
// at a time: rows must come out whole and in place across every chunk, and a
// file cut anywhere keeps exactly the bytes it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// Pixel bytes that no row shift can leave unchanged: byte i of row r.
std::vector<std::uint8_t> markedRows(std::size_t rowBytes, std::size_t rows)
{
    std::vector<std::uint8_t> bytes(rowBytes * rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < rowBytes; ++i)
            bytes[r * rowBytes + i] = std::uint8_t(r * 131 + i * 7 + 1);
    return bytes;
}

// What the picture must hold when the file stops after `fileSize` bytes.
std::vector<std::uint8_t> keptBytes(const BitmapBuilder& bmp, std::size_t headerBytes, std::size_t fileSize)
{
    const std::size_t rowBytes = std::size_t(bmp.width) * ((bmp.bitsPerPixel + 7u) / 8u);
    std::vector<std::uint8_t> expected(bmp.pixels.size(), 0);
    for (std::size_t r = 0; r < std::size_t(bmp.height); ++r)
        for (std::size_t i = 0; i < rowBytes; ++i)
            if (headerBytes + r * bmp.storedRowBytes() + i < fileSize)
                expected[r * rowBytes + i] = bmp.pixels[r * rowBytes + i];
    return expected;
}

std::vector<std::uint8_t> loadQuietly(const std::string& path)
{
    Picture picture;
    ::testing::internal::CaptureStdout();
    const bool failed = picture.loadBitmap(path.c_str());
    std::fflush(stdout);
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed);
    return {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()};
}

}  // namespace

TEST(PictureReaderChunks, RowsWithFillArriveWholeAcrossManyChunks)
{
    struct Case {
        std::int32_t width, height;
        std::uint16_t depth;
    };
    // Stored rows of 3004, 3 072 (8 bits, 3 fill bytes), 4 and 20 bytes:
    // hundreds of KiB, so several chunks, uneven chunk ends and a last row
    // that is read alone.
    const Case cases[] = {{1001, 300, 24}, {3069, 200, 8}, {1, 70000, 24}, {6, 50000, 24}, {5, 3, 8}};
    TempDir dir;
    for (const Case& c : cases) {
        BitmapBuilder bmp;
        bmp.size(c.width, c.height, c.depth);
        bmp.pixels = markedRows(std::size_t(c.width) * (c.depth / 8u), std::size_t(c.height));
        writeBytes(dir.file("in.bmp"), bmp.build());
        EXPECT_EQ(loadQuietly(dir.file("in.bmp")), bmp.pixels) << c.width << "x" << c.height << "x" << c.depth;
    }
}

TEST(PictureReaderChunks, FileCutAnywhereKeepsWhatItHolds)
{
    // 3003-byte rows and 1 fill byte; a chunk holds 87 stored rows.
    BitmapBuilder bmp;
    bmp.size(1001, 300, 24);
    bmp.pixels = markedRows(3003, 300);
    const std::vector<std::uint8_t> whole = bmp.build();
    const std::size_t header = 54, stored = bmp.storedRowBytes();
    const std::size_t cuts[] = {
        header,                         // no pixel byte at all
        header + 1,                     // one byte of the first row
        header + 3003,                  // first row without its fill
        header + 5 * stored + 1500,     // inside a row of the first chunk
        header + 87 * stored,           // exactly at the end of the first chunk
        header + 87 * stored - 1,       // inside the fill that ends the first chunk
        header + 87 * stored + 2,       // two bytes into the second chunk
        header + 299 * stored + 10,     // inside the last row
        whole.size() - 1,               // all but the last pixel byte
    };
    TempDir dir;
    for (std::size_t cut : cuts) {
        writeBytes(dir.file("in.bmp"), std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
        EXPECT_EQ(loadQuietly(dir.file("in.bmp")), keptBytes(bmp, header, cut)) << "cut at " << cut;
    }
}
