// A tRNS colour of a grey or RGB PNG makes the pixels of exactly that colour
// transparent. A sample with bits above the picture's depth equals no stored
// sample: then no pixel is transparent, at every depth and colour type,
// while the picture is still read as one with transparency (32 bits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gp32/PixelColor.h"
#include "picture/Picture.h"
#include "support/PictureReference.h"
#include "support/PngPictures.h"
#include "support/TestSupport.h"

#if defined(GP32CONV_HAVE_PNG)

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes transparency16(std::initializer_list<unsigned> samples)
{
    Bytes data;
    for (unsigned sample : samples) {
        data.push_back(std::uint8_t(sample >> 8));
        data.push_back(std::uint8_t(sample));
    }
    return png::chunk("tRNS", data);
}

}  // namespace

TEST(PngTransparency, AColourAboveTheDepthMatchesNoPixel)
{
    struct Case {
        const char* what;
        std::uint8_t depth, colorType;
        std::uint32_t width;
        Bytes row;            // the stored samples of one row
        Bytes transparency;   // the tRNS chunk
        std::vector<int> alphas;  // of the pixels, left to right
    };
    const Case cases[] = {
        // libspng would compare the low byte alone and clear black pixels.
        {"RGB 8, red 0x0100", 8, 2, 2, {0, 0, 0, 9, 9, 9}, transparency16({0x0100, 0, 0}), {255, 255}},
        {"RGB 8, blue 0x8000", 8, 2, 2, {0, 0, 0, 9, 9, 9}, transparency16({0, 0, 0x8000}), {255, 255}},
        {"grey 8, 0x0100", 8, 0, 2, {0, 9}, transparency16({0x0100}), {255, 255}},
        {"grey 4, 0x10", 4, 0, 2, {0x09}, transparency16({0x10}), {255, 255}},
        {"grey 2, 4", 2, 0, 4, {0x1B}, transparency16({4}), {255, 255, 255, 255}},
        {"grey 1, 2", 1, 0, 2, {0x40}, transparency16({2}), {255, 255}},
        // Within the depth, the one colour is transparent.
        {"RGB 8, black", 8, 2, 2, {0, 0, 0, 9, 9, 9}, transparency16({0, 0, 0}), {0, 255}},
        {"grey 4, 9", 4, 0, 2, {0x09}, transparency16({9}), {255, 0}},
        {"grey 2, 3", 2, 0, 4, {0x1B}, transparency16({3}), {255, 255, 255, 0}},
        {"grey 1, 1", 1, 0, 2, {0x40}, transparency16({1}), {255, 0}},
        {"RGB 16, the first pixel", 16, 2, 1, {1, 2, 3, 4, 5, 6}, transparency16({0x0102, 0x0304, 0x0506}), {0}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir.file("in.png"), png::picture(c.width, c.depth, c.colorType, {c.row}, c.transparency));
        Picture picture;
        ::testing::internal::CaptureStdout();
        const bool failed = picture.loadBitmap(dir.file("in.png").c_str());
        const std::string output = ::testing::internal::GetCapturedStdout();
        ASSERT_FALSE(failed) << c.what << ": " << output;
        EXPECT_EQ(output, "Loading a " + std::to_string(c.width) + "x1 32bits (0 colors) picture...\n") << c.what;
        std::vector<int> alphas;
        for (std::uint32_t x = 0; x < c.width; ++x)
            alphas.push_back(colorAt(picture, 0, std::int32_t(x)).alpha);
        EXPECT_EQ(alphas, c.alphas) << c.what;
    }
}

#else

TEST(PngTransparency, AColourAboveTheDepthMatchesNoPixel)
{
    GTEST_SKIP() << "built without PNG reading";
}

#endif
