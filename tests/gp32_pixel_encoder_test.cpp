// The block encoder against colorAt, in one table: every pixel format the
// readers make, every kind of value the writers take from the encoder (the
// raw GP32 words, the 5-6-5 values of the C source, and both as little-endian
// words), and stretches of pixels that start, end or cross the ends of the
// encoder's blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelEncoder.h"
#include "picture/Picture.h"
#include "support/MemoryPicture.h"
#include "support/PictureReference.h"

namespace {

// 3 rows of 2500 pixels: the 24- and 32-bit loops convert 2048 pixels a
// block, and the little-endian palette loop eight at a time.
constexpr std::int32_t width = 2500, height = 3;

struct Format {
    const char* what;
    std::int32_t depth;
    WordChannels channels;
    bool paletteAlpha;  // each palette entry its own alpha, as a PNG's tRNS gives
};

const WordChannels fiveFiveFive = WordChannels::fiveFiveFive();

const Format formats[] = {
    {"1 bit", 1, fiveFiveFive, false},
    {"2 bits", 2, fiveFiveFive, false},
    {"4 bits", 4, fiveFiveFive, false},
    {"8 bits", 8, fiveFiveFive, false},
    {"8 bits, palette with alpha", 8, fiveFiveFive, true},
    {"16 bits, 5-5-5", 16, fiveFiveFive, false},
    {"16 bits, 5-6-5", 16, WordChannels::ofMasks(0xF800, 0x07E0, 0x001F), false},
    {"16 bits, 4-4-4-4", 16, WordChannels::ofMasks(0x0F00, 0x00F0, 0x000F, 0xF000), false},
    {"16 bits, 1-5-5-5", 16, WordChannels::ofMasks(0x7C00, 0x03E0, 0x001F, 0x8000), false},
    {"16 bits, 8-8-0 and 2-bit alpha", 16, WordChannels::ofMasks(0x00FF, 0xFF00, 0, 0x0003), false},
    {"24 bits", 24, fiveFiveFive, false},
    {"32 bits", 32, fiveFiveFive, false},
};

// `count` pixels from pixel `first`, handed to the encoder in calls of
// `piece` pixels (0: all in one call).
struct Window {
    std::size_t first, count, piece;
};

const Window windows[] = {
    {0, 7500, 0},     // the whole picture at once
    {0, 7500, 7},     // in uneven pieces, most starting inside a row
    {0, 2048, 0},     // one block exactly
    {0, 2049, 0},     // one pixel into the second block
    {1, 2048, 0},     // a block that starts one pixel in
    {2047, 2, 0},     // the last pixel of one block and the first of the next
    {100, 4097, 0},   // across two block ends
    {4095, 3405, 0},  // to the end of the picture
    {0, 8, 0},        // a group of eight exactly,
    {0, 7, 0},        // one short of it,
    {1, 8, 0},        // one that starts inside a group,
    {3, 13, 0},       // and one that starts and ends inside one
    {7491, 9, 0},     // the last nine pixels
    {7499, 1, 0},     // the last pixel alone
    {3, 0, 0},        // nothing
};

// Pixels, palette and palette alpha of random bytes.
Picture noisePicture(const Format& format, std::mt19937& random)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * std::size_t((format.depth + 7) / 8));
    for (std::uint8_t& byte : bytes)
        byte = std::uint8_t(random());
    Picture picture = pictureInMemory(width, height, format.depth, bytes);
    picture.wordChannels = format.channels;
    if (picture.palettized)
        for (int i = 0; i < paletteEntryCount; ++i)
            picture.palette[i] = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()),
                                  std::uint8_t(random())};
    if (format.paletteAlpha) {
        picture.paletteAlpha = std::make_unique<std::uint8_t[]>(paletteEntryCount);
        for (int i = 0; i < paletteEntryCount; ++i)
            picture.paletteAlpha[i] = std::uint8_t(random());
    }
    return picture;
}

// The value of pixel `pixel` (counted row by row from the first) as colorAt
// gives its colour.
template <typename Encoding>
std::uint16_t referenceValue(const Picture& picture, std::size_t pixel)
{
    const PixelColor color =
        colorAt(picture, std::int32_t(pixel / std::size_t(width)), std::int32_t(pixel % std::size_t(width)));
    return Encoding::encode(color.blue, color.green, color.red, color.alpha);
}

// The window's values through encode(): one call of the sink for each pixel,
// in its own place.
template <typename Encoding>
::testing::AssertionResult encodedAsColorAtSays(const Picture& picture, const Window& window)
{
    const PixelEncoder<Encoding> encoder(picture.format());
    std::vector<std::uint16_t> values(window.count, 0xDEAD);
    std::vector<unsigned> calls(window.count, 0);
    std::size_t strayCalls = 0;
    const std::size_t piece = window.piece == 0 ? window.count : window.piece;
    for (std::size_t done = 0; done < window.count; done += piece) {
        const std::size_t count = std::min(piece, window.count - done);
        encoder.encode(picture.pixels.data() + (window.first + done) * std::size_t(picture.bytesPerPixel), count,
                       [&](std::size_t i, std::uint16_t value) {
                           if (i >= count) {
                               ++strayCalls;
                               return;
                           }
                           values[done + i] = value;
                           ++calls[done + i];
                       });
    }
    if (strayCalls != 0)
        return ::testing::AssertionFailure() << strayCalls << " values for pixels past the piece";
    for (std::size_t i = 0; i < window.count; ++i) {
        const std::uint16_t expected = referenceValue<Encoding>(picture, window.first + i);
        if (calls[i] != 1 || values[i] != expected)
            return ::testing::AssertionFailure() << "pixel " << window.first + i << ": " << calls[i]
                                                 << " values, the last " << values[i] << ", not " << expected;
    }
    return ::testing::AssertionSuccess();
}

// The window's values through encodeLittleEndian(): low byte first, and no
// byte written past the last word.
template <typename Encoding>
::testing::AssertionResult littleEndianAsColorAtSays(const Picture& picture, const Window& window)
{
    const PixelEncoder<Encoding> encoder(picture.format());
    std::vector<std::uint8_t> expected(2 * window.count + 2, 0xEE), got(expected);
    for (std::size_t i = 0; i < window.count; ++i) {
        const std::uint16_t value = referenceValue<Encoding>(picture, window.first + i);
        expected[2 * i] = std::uint8_t(value);
        expected[2 * i + 1] = std::uint8_t(value >> 8);
    }
    const std::size_t piece = window.piece == 0 ? window.count : window.piece;
    for (std::size_t done = 0; done < window.count; done += piece)
        encoder.encodeLittleEndian(picture.pixels.data() + (window.first + done) * std::size_t(picture.bytesPerPixel),
                                   std::min(piece, window.count - done), got.data() + 2 * done);
    for (std::size_t at = 0; at < got.size(); ++at)
        if (got[at] != expected[at])
            return ::testing::AssertionFailure() << "byte " << at << " is " << unsigned(got[at]) << ", not "
                                                 << unsigned(expected[at]);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PixelEncoder, EveryFormatAndWindowGivesTheValuesOfColorAt)
{
    std::mt19937 random(1234);
    for (const Format& format : formats) {
        const Picture picture = noisePicture(format, random);
        for (const Window& window : windows) {
            SCOPED_TRACE(std::string(format.what) + ", pixels " + std::to_string(window.first) + "+" +
                         std::to_string(window.count) +
                         (window.piece != 0 ? " in pieces of " + std::to_string(window.piece) : ""));
            EXPECT_TRUE(encodedAsColorAtSays<Gp32Encoding>(picture, window)) << "GP32 words";
            EXPECT_TRUE(encodedAsColorAtSays<Rgb565Encoding>(picture, window)) << "5-6-5 values";
            EXPECT_TRUE(littleEndianAsColorAtSays<Gp32Encoding>(picture, window)) << "little-endian GP32 words";
            EXPECT_TRUE(littleEndianAsColorAtSays<Rgb565Encoding>(picture, window)) << "little-endian 5-6-5 values";
        }
    }
}
