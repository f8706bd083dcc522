// The encoder converts long runs in blocks through its vector loops: every
// window of pixels, whether it starts, ends or crosses a block inside, must
// give exactly the values of colorAt.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelEncoder.h"
#include "picture/Picture.h"
#include "support/PictureReference.h"

namespace {

Picture noisePicture(std::int32_t width, std::int32_t height, std::int32_t depth)
{
    std::mt19937 random(std::uint32_t(depth) * 77u);
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = depth;
    picture.bytesPerPixel = (depth + 7) / 8;
    EXPECT_FALSE(picture.pixels.allocate(picture.rowBytes() * std::size_t(height)));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels.data()[i] = std::uint8_t(random());
    return picture;
}

template <typename Encoding>
void expectWindowMatchesColorAt(const Picture& picture, std::size_t first, std::size_t count)
{
    const PixelEncoder<Encoding> encoder(picture.format());
    std::vector<std::uint16_t> values(count, 0xDEAD);
    std::size_t calls = 0;
    encoder.encode(picture.pixels.data() + first * std::size_t(picture.bytesPerPixel), count, [&](std::size_t i, std::uint16_t v) {
        values.at(i) = v;
        ++calls;
    });
    ASSERT_EQ(calls, count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pixel = first + i;
        const PixelColor color = colorAt(picture, std::int32_t(pixel / std::size_t(picture.width)),
                                         std::int32_t(pixel % std::size_t(picture.width)));
        ASSERT_EQ(values[i], Encoding::encode(color.blue, color.green, color.red, color.alpha))
            << "depth " << picture.bitsPerPixel << ", window " << first << "+" << count << ", pixel " << pixel;
    }
}

}  // namespace

TEST(EncoderBlocks, WindowsAcrossBlockEndsGiveTheValuesOfColorAt)
{
    struct Window {
        std::size_t first, count;
    };
    // 3 rows of 2500 pixels; blocks are 2048 pixels long.
    const Window windows[] = {{0, 7500}, {0, 2048}, {0, 2049}, {1, 2048}, {2047, 2},
                              {100, 4097}, {4095, 3405}, {7499, 1}, {3, 0}};
    for (int depth : {24, 32, 8}) {
        Picture picture = noisePicture(2500, 3, depth);
        if (depth == 8) {
            picture.palettized = true;
            picture.palette = std::make_unique<PaletteEntry[]>(paletteEntryCount);
            for (int i = 0; i < paletteEntryCount; ++i)
                picture.palette[i] = {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7), 0};
        }
        for (const Window& w : windows) {
            expectWindowMatchesColorAt<Gp32Encoding>(picture, w.first, w.count);
            expectWindowMatchesColorAt<Rgb565Encoding>(picture, w.first, w.count);
        }
    }
}

// The raw writer's little-endian words, eight pixels at a time at 8 bits:
// windows that start and end inside a group of eight, as well as the depths
// that go through encode(), give the bytes of encode() word by word.
TEST(EncoderBlocks, LittleEndianWordsAreTheEncodedValuesLowByteFirst)
{
    struct Window {
        std::size_t first, count;
    };
    const Window windows[] = {{0, 7500}, {0, 8}, {0, 7}, {1, 8}, {3, 13}, {7491, 9}, {7499, 1}, {5, 0}};
    for (int depth : {8, 24, 32, 16}) {
        Picture picture = noisePicture(2500, 3, depth);
        if (depth == 8) {
            picture.palettized = true;
            picture.palette = std::make_unique<PaletteEntry[]>(paletteEntryCount);
            picture.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
            for (int i = 0; i < paletteEntryCount; ++i) {
                picture.palette[i] = {std::uint8_t(i * 5), std::uint8_t(i), std::uint8_t(255 - i * 3), 0};
                picture.paletteAlpha[i] = std::uint8_t(i);
            }
        }
        const PixelEncoder<Gp32Encoding> encoder(picture.format());
        for (const Window& w : windows) {
            const std::uint8_t* pixels = picture.pixels.data() + w.first * std::size_t(picture.bytesPerPixel);
            std::vector<std::uint8_t> expected(2 * w.count + 2, 0xEE), got(2 * w.count + 2, 0xEE);
            encoder.encode(pixels, w.count, [&](std::size_t i, std::uint16_t v) {
                expected[2 * i] = std::uint8_t(v);
                expected[2 * i + 1] = std::uint8_t(v >> 8);
            });
            encoder.encodeLittleEndian(pixels, w.count, got.data());
            ASSERT_EQ(got, expected) << "depth " << depth << ", window " << w.first << "+" << w.count;
        }
    }
}
