// gp32view's PNG output: a name ending in .png gives a PNG of the very
// picture its bitmap holds, and no other name does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the viewer on the same input with a bitmap name and with PNG names, then loads the files
// through Picture and compares size, depth, pixels and palette. A raw picture and an index stream
// are both tried, as they lead to different PNG colour types. In a build without PNG support the
// same cases check the refusal instead. A last test gives names that merely resemble a .png ending
// and looks for the bitmap signature.
struct Drawn {
    Picture picture;
    std::string announce;
};

Drawn loadDrawn(const std::string& path)
{
    Drawn drawn;
    ::testing::internal::CaptureStdout();
    // Both calls return true on failure, and || skips the reading of rows when loading has failed.
    const bool failed = drawn.picture.loadBitmap(path.c_str()) || drawn.picture.readRows();
    // The capture ends before the check, so that the loader's text can be shown in the failure
    // message.
    drawn.announce = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed) << drawn.announce;
    return drawn;
}

// Copies the pixels into a vector, which the test macros can compare and print.
Bytes bytesOf(const Picture& picture)
{
    return Bytes(picture.pixels.data(), picture.pixels.data() + picture.pixels.size());
}

}  // namespace

// A PNG of the same input is, once read back, the very picture its bitmap is.

TEST(Gp32ViewPng, APngNameGivesAPngOfThePictureTheBitmapHolds)
{
    TempDir dir;
    // The flag is set in the first, third, fourth and last word, so the picture mixes opaque and
    // transparent pixels.
    writeBytes(dir.file("in.raw"), littleEndianWords({0xF801, 0x07C0, 0x003F, 0x0843, 0xFFFE, 0x0001}));
    writeBytes(dir.file("pal.gp32"), countingPalette());
    writeBytes(dir.file("in.idx"), {1, 2, 3, 250, 251, 255});
    struct Case {
        std::vector<std::string> input;
        std::uint8_t colorType;
    };
    // Six pixels make 3x2 in the first case and 2x3 in the second. Colour type 6 is true colour
    // with alpha, 3 is palette indices.
    const Case cases[] = {
        {{"--width", "3", dir.file("in.raw")}, 6},
        {{"--width", "2", "--palette", dir.file("pal.gp32"), dir.file("in.idx")}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.back());
        std::vector<std::string> toBitmap = c.input, toPng = c.input, toUpperPng = c.input;
        toBitmap.push_back(dir.file("out.bmp"));
        toPng.push_back(dir.file("out.png"));
        toUpperPng.push_back(dir.file("OUT.PNG"));
        ASSERT_EQ(runViewerWith(toBitmap).status, 0);
        const ViewerRun pngRun = runViewerWith(toPng);
#if !defined(GP32CONV_HAVE_PNG)
        EXPECT_EQ(pngRun.status, 1);
        EXPECT_EQ(pngRun.errors, "gp32view: cannot write '" + dir.file("out.png") +
                                     "': this gp32view was built without PNG support; name a .bmp output\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
        // Nothing was written, so the comparisons below have no PNG to read in such a build.
        continue;
#endif
        ASSERT_EQ(pngRun.status, 0) << pngRun.errors;
        ASSERT_EQ(runViewerWith(toUpperPng).status, 0);
        for (const char* name : {"out.png", "OUT.PNG"}) {
            const Bytes png = readBytes(dir.file(name));
            // The 8-byte signature and the 25-byte header chunk make 33 bytes, which keeps offsets
            // 24 and 25 in range.
            ASSERT_GT(png.size(), 33u);
            EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
            EXPECT_EQ(png[24], 8) << "bit depth";
            EXPECT_EQ(png[25], c.colorType);
        }
        const Drawn fromBitmap = loadDrawn(dir.file("out.bmp"));
        const Drawn fromPng = loadDrawn(dir.file("out.png"));
        // The loader's announcement names width, height and depth, so equal texts mean equal
        // dimensions.
        EXPECT_EQ(fromPng.announce, fromBitmap.announce);
        EXPECT_EQ(fromPng.picture.bitsPerPixel, fromBitmap.picture.bitsPerPixel);
        EXPECT_EQ(bytesOf(fromPng.picture), bytesOf(fromBitmap.picture));
        if (c.colorType == 3) {
            for (int i = 0; i < paletteEntryCount; ++i) {
                const PaletteEntry& a = fromPng.picture.palette[i];
                const PaletteEntry& b = fromBitmap.picture.palette[i];
                ASSERT_EQ((Bytes{a.blue, a.green, a.red, a.reserved}), (Bytes{b.blue, b.green, b.red, b.reserved}))
                    << i;
            }
            // The arguments do not ask for a transparent index 0, so the PNG must bring no palette
            // alpha.
            EXPECT_EQ(fromPng.picture.paletteAlpha, nullptr);
        }
    }
}

TEST(Gp32ViewPng, OnlyANameEndingInDotPngIsAPng)
{
    TempDir dir;
    writeBytes(dir.file("in.raw"), littleEndianWords({0xF801}));
    // These have .png in the middle, no dot, a cut ending, no stem or dot, and another ending
    // after .png.
    for (const char* name : {"out.png.bmp", "outpng", "out.pn", "png", "out.png.gp32"}) {
        const ViewerRun run = runViewerWith({"--width", "1", dir.file("in.raw"), dir.file(name)});
        ASSERT_EQ(run.status, 0) << run.errors;
        const Bytes written = readBytes(dir.file(name));
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written[0], 'B') << name;
        EXPECT_EQ(written[1], 'M') << name;
    }
}
