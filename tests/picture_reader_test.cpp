// The bitmap reader: header fields, fill bytes, palette, short files, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// What one load gave: the value loadBitmap returned, true when it refused the source, and all it
// printed on stdout meanwhile.
struct Loaded {
    bool failed;
    std::string output;
};

// Captures stdout around loadBitmap alone, so a test can compare the whole text exactly. The
// picture belongs to the caller, which inspects its fields afterwards.
Loaded load(Picture& picture, const std::string& path)
{
    ::testing::internal::CaptureStdout();
    const bool failed = picture.loadBitmap(path.c_str());
    // Pushes text still in stdio's buffer into the capture before the next line ends it.
    std::fflush(stdout);
    return {failed, ::testing::internal::GetCapturedStdout()};
}

// Each call writes to the same name, so a test that loops over cases needs only one directory.
Loaded loadBytes(Picture& picture, const TempDir& dir, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = dir.file("in.bmp");
    writeBytes(path, bytes);
    return load(picture, path);
}

// Copies the pixel buffer into a vector, so that a comparison covers its length as well as its
// bytes.
std::vector<std::uint8_t> bufferOf(const Picture& picture)
{
    return {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()};
}

// Consecutive byte values that wrap at 256: with first = 1, byte 254 is 255, byte 255 is 0 and
// byte 256 is 1 again.
std::vector<std::uint8_t> sequence(std::size_t count, std::uint8_t first = 1)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(first + i);
    return bytes;
}

}  // namespace

TEST(PictureReader, EightBitPictureIsAnnouncedAndKeepsFileRowOrder)
{
    TempDir dir;
    BitmapBuilder bmp;
    // Rows of 3 bytes are stored in 4. The buffer must hold 1 2 3 and then 4 5 6: no fill byte,
    // and the file's first row still first.
    bmp.size(3, 2, 8).withPixels({1, 2, 3, 4, 5, 6});
    bmp.palette = sequence(1024);
    Picture picture;
    const Loaded result = loadBytes(picture, dir, bmp.build());
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.output, "Loading a 3x2 8bits (256 colors) picture...\nReading palette...\n");
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.bitsPerPixel, 8);
    EXPECT_EQ(picture.bytesPerPixel, 1);
    EXPECT_EQ(picture.colorCount, 256);
    EXPECT_TRUE(picture.palettized);
    EXPECT_EQ(bufferOf(picture), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_NE(picture.palette, nullptr);
    // 256 entries of 4 bytes, compared raw, so the order of the fields within an entry must be the
    // file's.
    EXPECT_EQ(0, std::memcmp(picture.palette.get(), bmp.palette.data(), 1024));
}

TEST(PictureReader, DepthDecidesBytesPerPixelPaletteAndColourCount)
{
    struct Case {
        std::uint16_t depth;
        std::uint32_t colorsUsed;
        int bytesPerPixel;
        int colorCount;
        bool palettized;
    };
    // Bytes per pixel are the depth over 8, rounded up: 15 gives 2, 1 gives 1, 0 gives 0. Up to 8
    // bits the picture has a palette, and a colorsUsed of 0 means 2 to the power of the depth, so
    // depth 0 counts 1 colour. Any other value is kept as it is: 300 is not cut to 256, and
    // 0xFFFFFFFF comes out as -1. Above 8 bits the count is 0, even when the header says 5.
    const Case cases[] = {
        {1, 0, 1, 2, true},     {4, 0, 1, 16, true},     {8, 0, 1, 256, true},  {8, 16, 1, 16, true},
        {8, 300, 1, 300, true}, {16, 0, 2, 0, false},    {24, 0, 3, 0, false},  {24, 5, 3, 0, false},
        {32, 0, 4, 0, false},   {0, 0, 0, 1, true},      {15, 0, 2, 0, false},  {8, 0xFFFFFFFF, 1, -1, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        BitmapBuilder bmp;
        bmp.size(2, 2, c.depth);
        bmp.colorsUsed = c.colorsUsed;
        Picture picture;
        const Loaded result = loadBytes(picture, dir, bmp.build());
        ASSERT_FALSE(result.failed) << c.depth;
        EXPECT_EQ(picture.bytesPerPixel, c.bytesPerPixel) << c.depth;
        EXPECT_EQ(picture.colorCount, c.colorCount) << c.depth;
        EXPECT_EQ(picture.palettized, c.palettized) << c.depth;
        EXPECT_EQ(picture.palette != nullptr, c.palettized) << c.depth;
        // Four pixels, so the buffer is empty at depth 0.
        EXPECT_EQ(picture.pixels.size(), std::size_t(4 * c.bytesPerPixel)) << c.depth;
        const std::string announce = "Loading a 2x2 " + std::to_string(c.depth) + "bits (" +
                                     std::to_string(c.colorCount) + " colors) picture...\n";
        EXPECT_EQ(result.output, announce + (c.palettized ? "Reading palette...\n" : "")) << c.depth;
    }
}

TEST(PictureReader, FillBytesAfterEachRowAreSkipped)
{
    struct Case {
        std::int32_t width;
        std::uint16_t depth;
    };
    // 8 bits x 5 needs 3 fill bytes, 24 x 1 needs 1, 24 x 4 and 32 bits none.
    const Case cases[] = {{5, 8}, {1, 24}, {2, 24}, {4, 24}, {3, 32}, {3, 16}, {7, 8}, {1, 8}, {2, 8}, {1, 16}};
    TempDir dir;
    for (const Case& c : cases) {
        BitmapBuilder bmp;
        bmp.size(c.width, 3, c.depth);
        // At most 36 bytes, counted from 1, so within a case no value repeats and none is 0: a
        // shifted row or an unread byte shows.
        bmp.withPixels(sequence(std::size_t(c.width) * 3 * ((c.depth + 7) / 8)));
        Picture picture;
        ASSERT_FALSE(loadBytes(picture, dir, bmp.build()).failed);
        EXPECT_EQ(bufferOf(picture), bmp.pixels) << c.width << "x" << c.depth;
    }
}

TEST(PictureReader, PixelDataIsReadFromItsOffset)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 1, 24).withPixels({1, 2, 3, 4, 5, 6});
    // The headers end at byte 54, so a reader that went straight on from them would miss the
    // pixels.
    bmp.dataOffset = 200;
    Picture picture;
    ASSERT_FALSE(loadBytes(picture, dir, bmp.build()).failed);
    EXPECT_EQ(bufferOf(picture), bmp.pixels);
}

TEST(PictureReader, PaletteFollowsTheInformationHeaderWhateverItsSize)
{
    TempDir dir;
    // The palette starts at 14 plus this size: byte 54, 122 or 138.
    for (std::uint32_t infoSize : {40u, 108u, 124u}) {
        BitmapBuilder bmp;
        bmp.size(1, 1, 8).withPixels({9});
        bmp.infoHeaderSize = infoSize;
        bmp.palette = sequence(1024, 7);
        Picture picture;
        ASSERT_FALSE(loadBytes(picture, dir, bmp.build()).failed);
        EXPECT_EQ(picture.palette[0].blue, 7) << infoSize;
        // The last of the 1024 palette bytes: 7 + 1023 = 1030, which wraps to 6.
        EXPECT_EQ(picture.palette[255].reserved, std::uint8_t(7 + 1023)) << infoSize;
        EXPECT_EQ(bufferOf(picture), std::vector<std::uint8_t>{9}) << infoSize;
    }
}

TEST(PictureReader, ShortPaletteIsReadAsFarAsTheFileGoesAndZeroAfter)
{
    // A 16-entry palette: all 1024 bytes are still read, so the pixel data
    // that follows becomes entries 16 onwards.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(4, 1, 4).withPixels({0x11, 0x22, 0x33, 0x44});
    bmp.colorsUsed = 16;
    // 16 entries of 4 bytes, after which the four pixel bytes follow at once and fill entry 16,
    // from blue 0x11 to reserved 0x44.
    bmp.palette = std::vector<std::uint8_t>(64, 0xAB);
    Picture picture;
    const Loaded result = loadBytes(picture, dir, bmp.build());
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(result.output, "Loading a 4x1 4bits (16 colors) picture...\nReading palette...\n");
    EXPECT_EQ(picture.palette[15].blue, 0xAB);
    EXPECT_EQ(picture.palette[16].blue, 0x11);
    EXPECT_EQ(picture.palette[16].reserved, 0x44);
    // The file ends after entry 16, so the rest of the table must be zero.
    EXPECT_EQ(picture.palette[17].blue, 0);
    EXPECT_EQ(picture.palette[255].red, 0);
}

TEST(PictureReader, ShortFileYieldsACompletePictureWithZeroes)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(5, 3, 8).withPixels(sequence(15));
    bmp.palette.assign(1024, 1);
    std::vector<std::uint8_t> bytes = bmp.build();
    // Keep the first row, its fill bytes and two bytes of the second row.
    bytes.resize(14 + 40 + 1024 + 8 + 2);
    Picture picture;
    ASSERT_FALSE(loadBytes(picture, dir, bytes).failed);
    // Five bytes of the first row and two of the second survive; the other eight must be zero, and
    // the load still succeeds.
    EXPECT_EQ(bufferOf(picture), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Pixel data past the end of the file: all zero, palette still read.
    BitmapBuilder far;
    far.size(3, 2, 24);
    far.dataOffset = 100000;
    Picture farPicture;
    ASSERT_FALSE(loadBytes(farPicture, dir, far.build()).failed);
    EXPECT_EQ(bufferOf(farPicture), std::vector<std::uint8_t>(18, 0));
}

TEST(PictureReader, EmptyPicturesStillHaveTheirPaletteRead)
{
    TempDir dir;
    // A zero width or height is no error: the buffer is empty, but the announcement and the
    // palette come as usual.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}}) {
        BitmapBuilder bmp;
        bmp.size(w, h, 8);
        bmp.palette.assign(1024, 3);
        Picture picture;
        const Loaded result = loadBytes(picture, dir, bmp.build());
        ASSERT_FALSE(result.failed);
        EXPECT_EQ(picture.pixels.size(), 0u);
        EXPECT_EQ(picture.palette[200].green, 3);
        EXPECT_EQ(result.output, "Loading a " + std::to_string(w) + "x" + std::to_string(h) +
                                     " 8bits (256 colors) picture...\nReading palette...\n");
    }
}

TEST(PictureReader, RefusedSourcesSayWhyAndAnnounceNothing)
{
    TempDir dir;
    const std::string path = dir.file("in.bmp");
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    auto header = [](std::int32_t w, std::int32_t h, std::uint16_t depth) {
        BitmapBuilder bmp;
        bmp.size(w, h, depth);
        return bmp.build();
    };
    // 53 bytes are one short of the two headers. The size limit must hold without overflow: the
    // case of 65535 bits needs more bytes than 64 bits can count. It also covers depth 0, where a
    // pixel takes no byte, and 46341 x 46341 = 2147488281 lies just above 2147483647.
    const Case cases[] = {
        {{}, "est trop court pour \xEAtre un bitmap.\n"},
        {std::vector<std::uint8_t>(53, 0), "est trop court pour \xEAtre un bitmap.\n"},
        {header(4, -4, 24), ": dimensions 4x-4 non prises en charge.\n"},
        {header(-1, 2, 8), ": dimensions -1x2 non prises en charge.\n"},
        {header(60000, 60000, 32), ": image trop grande (60000x60000).\n"},
        {header(0x7FFFFFFF, 0x7FFFFFFF, 65535), ": image trop grande (2147483647x2147483647).\n"},
        {header(0x7FFFFFFF, 2, 0), ": image trop grande (2147483647x2).\n"},
        {header(46341, 46341, 8), ": image trop grande (46341x46341).\n"},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        Picture picture;
        const Loaded result = load(picture, path);
        EXPECT_TRUE(result.failed);
        // The whole output is compared, so a "Loading a" line before the refusal would fail here.
        // Messages are Latin-1: \xEA is the single byte of an e with circumflex.
        EXPECT_EQ(result.output, "ERREUR : '" + path + "' " + c.message);
    }
}

TEST(PictureReader, MissingFileCannotBeOpened)
{
    TempDir dir;
    const std::string path = dir.file("missing.bmp");
    Picture picture;
    // Calls load directly, because loadBytes would create the file.
    const Loaded result = load(picture, path);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output, "ERREUR : '" + path + "' ne peut pas \xEAtre ouvert.\n");
}
