// 32-bit bit fields are read by their masks, as 16-bit ones are: each
// channel is the word under its mask, shifted down and widened; no alpha
// mask, or one of 0, gives alpha 255. Uncompressed 32-bit pixels stay blue,
// green, red, alpha. The block loops that take the common layouts as bytes
// must give what colorAt gives for every layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gp32/ColorEncoding.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelEncoder.h"
#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/PictureReference.h"
#include "support/TestSupport.h"

#ifndef TEST_FIXTURES_DIR
#error "TEST_FIXTURES_DIR names the folder of the fixture bitmaps"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Channels are ints, not bytes, so that colourOf can return -1 in each for a file that would not
// load: no real channel has that value, so the comparison fails too.
struct Colour {
    int blue, green, red, alpha;
    bool operator==(const Colour& other) const
    {
        return blue == other.blue && green == other.green && red == other.red && alpha == other.alpha;
    }
};

// Lets googletest print both colours when an EXPECT_EQ fails. It stands in the namespace of
// Colour, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << "(b " << c.blue << ", g " << c.green << ", r " << c.red << ", a " << c.alpha << ")";
}

// The colour of the one pixel of a 1 x 1 32-bit bitmap.
Colour colourOf(const TempDir& dir, const BitmapBuilder& bmp)
{
    // Every call writes the same name, and writeBytes truncates, so nothing of the previous case's
    // file remains.
    writeBytes(dir.file("in.bmp"), bmp.build());
    Picture picture;
    ::testing::internal::CaptureStdout();
    // Both calls return true on failure, so readRows runs only after a header that loaded.
    const bool failed = picture.loadBitmap(dir.file("in.bmp").c_str()) || picture.readRows();
    // Ends the capture before any return; the text is shown only when reading failed.
    const std::string output = ::testing::internal::GetCapturedStdout();
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // Colour cannot do. The next check leaves by hand instead.
    EXPECT_FALSE(failed) << output;
    if (failed)
        return {-1, -1, -1, -1};
    const PixelColor c = colorAt(picture, 0, 0);
    return {c.blue, c.green, c.red, c.alpha};
}

// A 1 x 1 bitmap whose single pixel is `word`, stored low byte first: 0x80112233 becomes the bytes
// 33 22 11 80. The row is 4 bytes long and so gets no fill bytes.
BitmapBuilder pixel32(std::uint32_t word, std::uint32_t compression, std::uint32_t infoHeaderSize,
                      std::vector<std::uint32_t> masks)
{
    BitmapBuilder bmp;
    bmp.size(1, 1, 32).withPixels({std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16),
                                   std::uint8_t(word >> 24)});
    bmp.compression = compression;
    bmp.infoHeaderSize = infoHeaderSize;
    bmp.masks = std::move(masks);
    return bmp;
}

}  // namespace

TEST(Words32, ChannelsComeFromTheMasks)
{
    // Each list gives its masks in the order red, green, blue, alpha, while Colour lists blue
    // first.
    const std::vector<std::uint32_t> bgra = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const std::vector<std::uint32_t> xrgb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    const std::vector<std::uint32_t> rgba = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    // 10 bits each of red, green, blue, 2 of alpha; and 5-6-5 in the low half.
    const std::vector<std::uint32_t> wide = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
    // No mask covers the upper 16 bits; the case that uses this list sets them all, to show that
    // they reach no channel.
    const std::vector<std::uint32_t> low565 = {0xF800, 0x07E0, 0x001F, 0};
    struct Case {
        const char* what;
        BitmapBuilder bmp;
        Colour colour;
    };
    // In the 10-bit case red 0x2AB >> 2 is 0xAA, green 0x155 >> 2 is 0x55 and blue 0x3FF >> 2 is
    // 0xFF; the alpha bits 10 repeat to 10101010, 0xAA. In the 5-6-5 case green 010000 widens to
    // 01000001, 0x41, its top bits repeated below, and blue 00001 to 00001000, 0x08.
    const Case cases[] = {
        {"uncompressed: blue, green, red, alpha bytes", pixel32(0x80112233, 0, 40, {}), {0x33, 0x22, 0x11, 0x80}},
        {"uncompressed ignores masks in a long header", pixel32(0x80112233, 0, 108, rgba), {0x33, 0x22, 0x11, 0x80}},
        {"the stored order with alpha", pixel32(0x80112233, 3, 124, bgra), {0x33, 0x22, 0x11, 0x80}},
        {"an alpha mask of 0: opaque, whatever the fourth byte", pixel32(0x00112233, 3, 124, xrgb),
         {0x33, 0x22, 0x11, 255}},
        {"three masks after a 40-byte header: no alpha", pixel32(0x00112233, 3, 40, {bgra[0], bgra[1], bgra[2]}),
         {0x33, 0x22, 0x11, 255}},
        // The word at offset 66 is a pixel here, not an alpha mask.
        {"compression 3 after 40 bytes reads no fourth mask", pixel32(0x00112233, 3, 40, bgra),
         {0x33, 0x22, 0x11, 255}},
        {"a 56-byte header holds the alpha mask", pixel32(0x40112233, 3, 56, bgra), {0x33, 0x22, 0x11, 0x40}},
        {"red in the low byte, compression 6", pixel32(0x80112233, 6, 40, rgba), {0x11, 0x22, 0x33, 0x80}},
        {"10-bit fields keep their top 8 bits, 2-bit alpha is widened",
         pixel32(0x80000000u | 0x2AB << 20 | 0x155 << 10 | 0x3FF, 3, 108, wide), {0xFF, 0x55, 0xAA, 0xAA}},
        {"5-6-5 fields widen as at 16 bits", pixel32(0xFFFF0000u | 0x1F << 11 | 0x10 << 5 | 0x01, 3, 108, low565),
         {0x08, 0x41, 0xFF, 255}},
        {"masks of 0 give black, opaque", pixel32(0xFFFFFFFF, 6, 40, {0, 0, 0, 0}), {0, 0, 0, 255}},
    };
    TempDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(colourOf(dir, c.bmp), c.colour) << c.what;
}

namespace {

// Fills a picture in memory, with no file involved. The seed depends on the layout alone, so a
// failure repeats with the same bytes, and the two byMasks layouts read identical noise through
// different masks.
Picture noise32(Words32 layout, const WordChannels& channels)
{
    std::mt19937 random(std::uint32_t(layout) * 31u + 7u);
    Picture picture;
    picture.width = 2500;
    picture.height = 3;
    picture.bitsPerPixel = 32;
    picture.bytesPerPixel = 4;
    picture.words32 = layout;
    picture.wordChannels = channels;
    // allocate returns true on failure.
    EXPECT_FALSE(picture.pixels.allocate(picture.rowBytes() * 3));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels.data()[i] = std::uint8_t(random());
    return picture;
}

// Encodes `count` pixels from pixel `first` in both ways the encoder offers, and compares each
// with colorAt followed by Encoding::encode. The run may cross row ends, and first + count must
// not pass the picture's 7500 pixels.
template <typename Encoding>
void expectEncoderMatchesColorAt(const Picture& picture, std::size_t first, std::size_t count, const char* what)
{
    const PixelEncoder<Encoding> encoder(picture.format());
    // Prefilled so that a pixel the callback skips shows up as a wrong value, unless its colour
    // happens to encode to 0xDEAD.
    std::vector<std::uint16_t> values(count, 0xDEAD);
    // The index counts from the start of the run, not of the picture; at() throws on one past
    // `count` instead of writing outside the vector.
    encoder.encode(picture.pixels.data() + 4 * first, count, [&](std::size_t i, std::uint16_t v) { values.at(i) = v; });
    std::vector<std::uint8_t> littleEndian(2 * count);
    encoder.encodeLittleEndian(picture.pixels.data() + 4 * first, count, littleEndian.data());
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pixel = first + i;
        // Row first, then column: pixel 4095 is row 1, column 1595.
        const PixelColor c = colorAt(picture, std::int32_t(pixel / 2500), std::int32_t(pixel % 2500));
        const std::uint16_t expected = Encoding::encode(c.blue, c.green, c.red, c.alpha);
        // A fatal failure leaves only this helper, so a broken window reports one pixel and the
        // caller goes on to the next.
        ASSERT_EQ(values[i], expected) << what << ", pixel " << pixel;
        ASSERT_EQ(littleEndian[2 * i] | littleEndian[2 * i + 1] << 8, expected) << what << ", pixel " << pixel;
    }
}

}  // namespace

TEST(Words32, BlockLoopsGiveTheColoursOfColorAtForEveryLayout)
{
    struct Layout {
        const char* what;
        Words32 layout;
        WordChannels channels;
    };
    const Layout layouts[] = {
        {"blue, green, red, alpha", Words32::blueGreenRedAlpha, WordChannels::fiveFiveFive()},
        {"blue, green, red, opaque", Words32::blueGreenRedOpaque, WordChannels::fiveFiveFive()},
        {"red in the low byte", Words32::byMasks,
         WordChannels::ofMasks(0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)},
        {"10-10-10-2", Words32::byMasks, WordChannels::ofMasks(0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000)},
    };
    // Blocks are 2048 pixels long.
    const std::size_t windows[][2] = {{0, 7500}, {1, 2048}, {2047, 2}, {4095, 3405}, {7499, 1}};
    // The windows take the whole picture (7500 = 3 x 2048 + 1356), one full block starting off
    // pixel 0, a run shorter than a block, a full block with 1357 pixels left over, and the very
    // last pixel alone.
    for (const Layout& l : layouts) {
        const Picture picture = noise32(l.layout, l.channels);
        for (const auto& w : windows) {
            expectEncoderMatchesColorAt<Gp32Encoding>(picture, w[0], w[1], l.what);
            expectEncoderMatchesColorAt<Rgb565Encoding>(picture, w[0], w[1], l.what);
        }
    }
}

TEST(Words32, MaskedFilesGiveTheOutputsOfTheirTwinWithEveryTransform)
{
    // The fixtures of tests/fixtures: the same picture as a paint program's
    // X8 R8 G8 B8, with red in the low byte, and as 24 bits, streamed from
    // the file, turned through its mapping and written as C source.
    TempDir dir;
    const std::string fixtures = TEST_FIXTURES_DIR;
    // The empty set is the plain conversion; the others are appended alike to both command lines,
    // so only the input file and the target differ.
    const std::vector<std::vector<std::string>> optionSets = {{}, {"-fR"}, {"-fLX"}, {"-t", "picture"},
                                                              {"-fR", "-t", "picture"}, {"-8"}};
    for (const char* file : {"p16-xrgb-h124.bmp", "p16-rgba-comp6.bmp"}) {
        for (const std::vector<std::string>& options : optionSets) {
            std::string what = file;
            for (const std::string& option : options)
                what += " " + option;
            std::vector<std::string> twin{"-i", fixtures + "/p16-im-24.bmp", "-o", dir.file("twin")};
            std::vector<std::string> masked{"-i", fixtures + "/" + file, "-o", dir.file("masked")};
            twin.insert(twin.end(), options.begin(), options.end());
            masked.insert(masked.end(), options.begin(), options.end());
            // Fatal, since without the twin's output there is nothing to compare with.
            ASSERT_EQ(runConverterWith(twin).status, 0) << what;
            const RunResult run = runConverterWith(masked);
            EXPECT_EQ(run.status, 0) << what << ": " << run.output;
            // The targets are reused for each set, and readBytes gives an empty vector for a file
            // it cannot open, so equal bytes mean something only together with the two status
            // checks above.
            EXPECT_EQ(readBytes(dir.file("masked")), readBytes(dir.file("twin"))) << what;
        }
    }
}
