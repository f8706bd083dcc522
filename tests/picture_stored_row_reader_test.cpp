// The bitmap reader on pictures large enough that rows are read many at a
// time: rows must come out whole and in place across every chunk, whether
// they go straight into the picture (bottom-up rows of whole bytes) or pass
// through a block on the way (top-down rows, packed indices, and rows longer
// than the block), and a file cut before its last pixel byte is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// Bytes that no row shift can leave unchanged: byte i of row r.
std::vector<std::uint8_t> markedRows(std::size_t rowBytes, std::size_t rows)
{
    std::vector<std::uint8_t> bytes(rowBytes * rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < rowBytes; ++i)
            bytes[r * rowBytes + i] = std::uint8_t(r * 131 + i * 7 + 1);
    return bytes;
}

struct Loaded {
    bool failed;
    std::string output;
    std::vector<std::uint8_t> pixels;
};

Loaded loadFile(const std::string& path)
{
    Picture picture;
    ::testing::internal::CaptureStdout();
    // Plain rows stay in the file until they are written; take them in.
    const bool failed = picture.loadBitmap(path.c_str()) || picture.readRows();
    std::fflush(stdout);
    const std::string output = ::testing::internal::GetCapturedStdout();
    return {failed, output, {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()}};
}

// The picture's buffer for rows given in file order: bottom row first, so a
// top-down file's rows come out reversed.
std::vector<std::uint8_t> bottomUp(const std::vector<std::uint8_t>& fileRows, std::size_t rowBytes, bool topDown)
{
    if (!topDown)
        return fileRows;
    std::vector<std::uint8_t> rows;
    for (std::size_t start = fileRows.size(); start > 0; start -= rowBytes)
        rows.insert(rows.end(), fileRows.begin() + std::ptrdiff_t(start - rowBytes),
                    fileRows.begin() + std::ptrdiff_t(start));
    return rows;
}

}  // namespace

TEST(PictureReaderChunks, RowsArriveWholeAcrossManyChunks)
{
    struct Case {
        std::int32_t width, height;
        std::uint16_t depth;
    };
    // Stored rows of 3004, 3072 (8 bits, 3 fill bytes), 4 and 20 bytes:
    // hundreds of KiB, so several chunks, uneven chunk ends and a last row
    // read alone; then rows of 90000 bytes, longer than the block.
    const Case cases[] = {{1001, 300, 24}, {3069, 200, 8}, {1, 70000, 24}, {6, 50000, 24},
                          {5, 3, 8},       {2, 30000, 16}, {30000, 4, 24}};
    TempDir dir;
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            BitmapBuilder bmp;
            bmp.size(c.width, topDown ? -c.height : c.height, c.depth);
            const std::size_t rowBytes = std::size_t(c.width) * (c.depth / 8u);
            bmp.pixels = markedRows(rowBytes, std::size_t(c.height));
            writeBytes(dir.file("in.bmp"), bmp.build());
            const Loaded loaded = loadFile(dir.file("in.bmp"));
            ASSERT_FALSE(loaded.failed) << loaded.output;
            EXPECT_EQ(loaded.pixels, bottomUp(bmp.pixels, rowBytes, topDown))
                << c.width << "x" << c.height << "x" << c.depth << (topDown ? " top-down" : "");
        }
    }
}

TEST(PictureReaderChunks, PackedRowsAreSpreadToAByteAPixelAcrossChunks)
{
    struct Case {
        std::int32_t width, height;
        std::uint16_t depth;
    };
    // Many short rows per block; rows of a few hundred bytes; rows of 75000
    // and 100000 bytes, longer than the block and unpacked a block at a
    // time, with a last partial byte.
    const Case cases[] = {{3, 40000, 1}, {13, 9000, 4}, {1001, 300, 2}, {600001, 2, 1}, {199999, 3, 4}};
    TempDir dir;
    for (const Case& c : cases) {
        for (bool topDown : {false, true}) {
            const std::size_t width = std::size_t(c.width), rows = std::size_t(c.height);
            std::vector<std::uint8_t> indices(width * rows);
            for (std::size_t i = 0; i < indices.size(); ++i)
                indices[i] = std::uint8_t((i * 7 + i / width * 3) % (1u << c.depth));
            BitmapBuilder bmp;
            bmp.size(c.width, topDown ? -c.height : c.height, c.depth).withIndices(indices);
            writeBytes(dir.file("in.bmp"), bmp.build());
            const Loaded loaded = loadFile(dir.file("in.bmp"));
            ASSERT_FALSE(loaded.failed) << loaded.output;
            EXPECT_EQ(loaded.pixels, bottomUp(indices, width, topDown))
                << c.width << "x" << c.height << "x" << c.depth << (topDown ? " top-down" : "");
        }
    }
}

TEST(PictureReaderChunks, FileCutBeforeItsLastPixelByteIsRefused)
{
    // 3003-byte rows and 1 fill byte; a chunk holds 87 stored rows.
    BitmapBuilder bmp;
    bmp.size(1001, 300, 24);
    bmp.pixels = markedRows(3003, 300);
    const std::vector<std::uint8_t> whole = bmp.build();
    const std::size_t header = 54, stored = bmp.storedRowBytes();
    const std::size_t cuts[] = {
        header,                      // no pixel byte at all
        header + 1,                  // one byte of the first row
        header + 3003,               // first row without its fill
        header + 87 * stored,        // exactly at the end of the first chunk
        header + 87 * stored - 1,    // inside the fill that ends the first chunk
        header + 299 * stored + 10,  // inside the last row
        whole.size() - 2,            // all but the last pixel byte
    };
    TempDir dir;
    for (bool topDown : {false, true}) {
        BitmapBuilder cut = bmp;
        cut.height = topDown ? -300 : 300;
        const std::vector<std::uint8_t> file = cut.build();
        for (std::size_t size : cuts) {
            writeBytes(dir.file("in.bmp"), std::vector<std::uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(size)));
            const Loaded loaded = loadFile(dir.file("in.bmp"));
            EXPECT_TRUE(loaded.failed) << "cut at " << size;
            EXPECT_EQ(loaded.output, "ERREUR : '" + dir.file("in.bmp") +
                                         "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n")
                << "cut at " << size;
        }
        // Only the last row's fill byte missing: read whole.
        writeBytes(dir.file("in.bmp"), std::vector<std::uint8_t>(file.begin(), file.end() - 1));
        const Loaded loaded = loadFile(dir.file("in.bmp"));
        ASSERT_FALSE(loaded.failed);
        EXPECT_EQ(loaded.pixels, bottomUp(bmp.pixels, 3003, topDown));
    }
}

TEST(PictureReaderChunks, FileCutInsideAFillIsReadOnlyWhenTheLastRowLosesIt)
{
    // Two rows with 2 or 3 fill bytes each, cut inside a fill: the last row's
    // fill may be missing (some writers leave it out), any other row's may
    // not. Through the whole program, whose rows are read as they are written.
    struct Case {
        std::uint16_t depth;
        std::int32_t width;
        std::size_t fill;
    };
    TempDir dir;
    for (const Case& c : {Case{24, 2, 2}, Case{8, 1, 3}, Case{24, 3, 3}, Case{16, 1, 2}}) {
        BitmapBuilder bmp;
        bmp.size(c.width, 2, c.depth);
        if (c.depth == 8)
            bmp.withPalette(std::vector<std::uint8_t>(3 * 256, 0x80));
        const std::size_t rowBytes = std::size_t(c.width) * (c.depth / 8u);
        bmp.pixels = markedRows(rowBytes, 2);
        const std::vector<std::uint8_t> file = bmp.build();
        const std::size_t lastRowEnd = file.size() - c.fill;
        for (std::size_t missing = 1; missing <= c.fill; ++missing) {
            // The last row's fill, cut short or left out.
            SCOPED_TRACE(std::to_string(c.depth) + " bits, " + std::to_string(missing) + " of " +
                         std::to_string(c.fill) + " fill bytes missing");
            writeBytes(dir.file("in.bmp"), std::vector<std::uint8_t>(file.begin(), file.end() - std::ptrdiff_t(missing)));
            RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")});
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(readBytes(dir.file("out.gp32")).size(), 4 * std::size_t(c.width));
            // The first row's fill cut the same way: the last row is missing.
            std::vector<std::uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(lastRowEnd - rowBytes - missing));
            writeBytes(dir.file("in.bmp"), cut);
            run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("cut.gp32")});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.output, "ERREUR : '" + dir.file("in.bmp") +
                                      "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n");
            EXPECT_FALSE(std::filesystem::exists(dir.file("cut.gp32")));
        }
    }
}
