// The bitmap reader: header fields, fill bytes, palette, cut files, refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "gp32/PixelColor.h"
#include "picture/Picture.h"
#include "support/PictureReference.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

// What a load reported: whether it was refused, and the text it printed on standard output
// meanwhile.
struct Loaded {
    bool failed;
    std::string output;
};

// Loads a picture with its rows and collects what was printed. Both calls return true on failure,
// and the || leaves the rows unread once the header has been refused, so a refusal gives the
// messages of the first failing step alone.
Loaded load(Picture& picture, const std::string& path)
{
    ::testing::internal::CaptureStdout();
    // Plain rows stay in the file until they are written; take them in to
    // look at them.
    const bool failed = picture.loadBitmap(path.c_str()) || picture.readRows();
    std::fflush(stdout);
    return {failed, ::testing::internal::GetCapturedStdout()};
}

// Writes the bytes as "in.bmp" in the directory and loads that file. The name is fixed: a test
// that expects a message quoting the path builds it from the same name, and a loop over cases
// reuses the one file. The caller owns the picture and can inspect it after the load.
Loaded loadBytes(Picture& picture, const TempDir& dir, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = dir.file("in.bmp");
    writeBytes(path, bytes);
    return load(picture, path);
}

std::vector<std::uint8_t> bufferOf(const Picture& picture)
{
    return {picture.pixels.data(), picture.pixels.data() + picture.pixels.size()};
}

// Bytes that count up from `first` and wrap after 255, so 1024 of them starting at 1 run through 1
// to 255, 0, 1 and so on. Neighbours differ, which makes data read from a shifted position show up
// in a comparison.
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
    // The rows stay in the order of the file, 1 2 3 before 4 5 6, without the fill byte that each
    // 3-byte row has there. Nothing is turned over while loading.
    EXPECT_EQ(bufferOf(picture), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_NE(picture.palette, nullptr);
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
    // With no count in the header, a palettized picture gets 2 to the power of its depth: 4 at 2
    // bits, 256 at 8. A count that is given is kept even above 256, and 0xFFFFFFFF comes out as -1
    // in the signed field. From 16 bits up the count is 0 whatever the header says, as the 24-bit
    // case with 5 shows.
    const Case cases[] = {
        {1, 0, 1, 2, true},     {2, 0, 1, 4, true},   {4, 0, 1, 16, true},  {8, 0, 1, 256, true},
        {8, 16, 1, 16, true},   {8, 300, 1, 300, true}, {16, 0, 2, 0, false}, {24, 0, 3, 0, false},
        {24, 5, 3, 0, false},   {32, 0, 4, 0, false}, {8, 0xFFFFFFFF, 1, -1, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        BitmapBuilder bmp;
        bmp.size(2, 2, c.depth);
        bmp.pixels.assign(2 * bmp.rowBytes(), 0);
        bmp.colorsUsed = c.colorsUsed;
        Picture picture;
        const Loaded result = loadBytes(picture, dir, bmp.build());
        ASSERT_FALSE(result.failed) << c.depth;
        EXPECT_EQ(picture.bytesPerPixel, c.bytesPerPixel) << c.depth;
        EXPECT_EQ(picture.colorCount, c.colorCount) << c.depth;
        EXPECT_EQ(picture.palettized, c.palettized) << c.depth;
        EXPECT_EQ(picture.palette != nullptr, c.palettized) << c.depth;
        // Four pixels in all. Depths below 8 are unpacked to one byte a pixel, so a 1-bit picture
        // takes 4 bytes here just like an 8-bit one.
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
        // The pixels are given without fill, width x 3 rows x bytes per pixel. The longest case
        // has 36 bytes, so the values do not repeat, and a row read from the wrong place cannot
        // match by chance.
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
    // The headers of a 24-bit bitmap end at byte 54, so there is a gap before the pixels. A reader
    // that simply went on after the headers would take its pixels from that gap.
    bmp.dataOffset = 200;
    Picture picture;
    ASSERT_FALSE(loadBytes(picture, dir, bmp.build()).failed);
    EXPECT_EQ(bufferOf(picture), bmp.pixels);
}

TEST(PictureReader, PaletteFollowsTheInformationHeaderWhateverItsSize)
{
    TempDir dir;
    // The palette starts at 14 + infoSize: byte 54, 122 or 138. A fixed start of 54 would read the
    // longer headers as colours.
    for (std::uint32_t infoSize : {40u, 108u, 124u}) {
        BitmapBuilder bmp;
        bmp.size(1, 1, 8).withPixels({9});
        bmp.infoHeaderSize = infoSize;
        bmp.palette = sequence(1024, 7);
        Picture picture;
        ASSERT_FALSE(loadBytes(picture, dir, bmp.build()).failed);
        EXPECT_EQ(picture.palette[0].blue, 7) << infoSize;
        // The last of the 1024 palette bytes is 7 + 1023 = 1030, which wraps to 6. Checking it
        // together with the first byte proves both ends of the palette.
        EXPECT_EQ(picture.palette[255].reserved, std::uint8_t(7 + 1023)) << infoSize;
        EXPECT_EQ(bufferOf(picture), std::vector<std::uint8_t>{9}) << infoSize;
    }
}

TEST(PictureReader, ShortPaletteIsReadAsFarAsTheFileGoesAndZeroAfter)
{
    // A 16-entry palette: all 1024 bytes are still read, so the pixel data
    // that follows (one row of 8 pixels, 4 bytes without fill) becomes entry 16.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(8, 1, 4).withPixels({0x11, 0x22, 0x33, 0x44});
    bmp.colorsUsed = 16;
    bmp.palette = std::vector<std::uint8_t>(64, 0xAB);
    Picture picture;
    const Loaded result = loadBytes(picture, dir, bmp.build());
    ASSERT_FALSE(result.failed);
    EXPECT_EQ(result.output, "Loading a 8x1 4bits (16 colors) picture...\nReading palette...\n");
    EXPECT_EQ(picture.palette[15].blue, 0xAB);
    EXPECT_EQ(picture.palette[16].blue, 0x11);
    EXPECT_EQ(picture.palette[16].reserved, 0x44);
    // The file ends with the four pixel bytes that became entry 16, so the entries from 17 on have
    // no byte to come from and must read as zero.
    EXPECT_EQ(picture.palette[17].blue, 0);
    EXPECT_EQ(picture.palette[255].red, 0);
}

TEST(PictureReader, FileThatEndsBeforeItsLastPixelIsRefusedBeforeLoading)
{
    // 5 x 3 at 8 bits: stored rows of 8 bytes, the last pixel byte 16 + 5
    // bytes after the start of the pixel data.
    BitmapBuilder bmp;
    bmp.size(5, 3, 8).withPixels(sequence(15));
    bmp.palette.assign(1024, 1);
    const std::vector<std::uint8_t> whole = bmp.build();
    const std::size_t data = 14 + 40 + 1024;
    struct Case {
        const char* what;
        std::size_t size;
        bool refused;
    };
    // The limit is the last pixel byte, not the end of the stored row: data + 21 bytes are enough
    // and data + 20 are not. The fill of the last row may be missing wholly or in part.
    const Case cases[] = {
        {"no pixel byte at all", data, true},
        {"two bytes into the second row", data + 8 + 2, true},
        {"all but the last pixel byte", data + 16 + 4, true},
        {"without the last row's fill", data + 16 + 5, false},
        {"with part of it", data + 16 + 7, false},
        {"whole", whole.size(), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Picture picture;
        const Loaded result = loadBytes(picture, dir, std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.size)));
        EXPECT_EQ(result.failed, c.refused) << c.what;
        if (c.refused) {
            // The refusal is the whole output. No "Loading a" line comes before it, so the length
            // is checked before the picture is announced.
            EXPECT_EQ(result.output, "ERREUR : '" + dir.file("in.bmp") +
                                         "' est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n")
                << c.what;
        } else {
            EXPECT_EQ(bufferOf(picture), sequence(15)) << c.what;
        }
    }

    // Pixel data past the end of the file: refused, unless there are no pixels.
    for (const auto& [width, height, refused] : {std::tuple{3, 2, true}, std::tuple{0, 2, false}, std::tuple{3, 0, false}}) {
        BitmapBuilder far;
        far.size(width, height, 24);
        // With a width or height of 0 no pixel byte is needed, so an offset beyond the end does no
        // harm. The 3 x 2 picture needs 21 bytes there and is refused.
        far.dataOffset = 100000;
        Picture picture;
        EXPECT_EQ(loadBytes(picture, dir, far.build()).failed, refused) << width << "x" << height;
    }
}

TEST(PictureReader, EmptyPicturesStillHaveTheirPaletteRead)
{
    TempDir dir;
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}}) {
        BitmapBuilder bmp;
        bmp.size(w, h, 8);
        bmp.palette.assign(1024, 3);
        Picture picture;
        const Loaded result = loadBytes(picture, dir, bmp.build());
        ASSERT_FALSE(result.failed);
        // An empty picture is no failure: it is announced with its real dimensions and its palette
        // is loaded, and only the pixel buffer stays empty.
        EXPECT_EQ(picture.pixels.size(), 0u);
        EXPECT_EQ(picture.palette[200].green, 3);
        EXPECT_EQ(result.output, "Loading a " + std::to_string(w) + "x" + std::to_string(h) +
                                     " 8bits (256 colors) picture...\nReading palette...\n");
    }
}

TEST(PictureReader, FirstFailingCheckGivesTheOnlyMessage)
{
    // Each header fails every check from the one named on: only that one speaks.
    TempDir dir;
    const std::string path = dir.file("in.bmp");
    // Builds a header without pixels from the fields the checks look at. Lacking pixels, a bitmap
    // that passes all the header checks still fails the last one, for being cut short.
    auto bitmap = [](std::uint32_t infoHeaderSize, std::uint16_t depth, std::uint32_t compression, std::int32_t width,
                     std::int32_t height) {
        BitmapBuilder bmp;
        bmp.size(width, height, depth);
        bmp.infoHeaderSize = infoHeaderSize;
        bmp.compression = compression;
        return bmp.build();
    };
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> notBitmap = bitmap(12, 7, 9, -1, 1 << 21);
    notBitmap[0] = 'M';
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // The cases follow the order of the checks: PNG signature, length, "BM", information header
    // size, depth, compression, dimensions, total size, missing pixels. Each bitmap mends the
    // fault named before it and keeps the later ones. A height of -5 is refused with compression 1
    // but passes without compression, where the size message gives it as 5. A new check needs its
    // case at the matching place.
    const Case cases[] = {
        {png, cutPng},  // PNG before size: 8 bytes are enough
        {{'B', 'M'}, "est trop court pour \xEAtre un bitmap.\n"},
        {{'X', 'Y', 0, 0, 0}, "est trop court pour \xEAtre un bitmap.\n"},
        {notBitmap, "n'est pas un bitmap.\n"},
        {bitmap(12, 7, 9, -1, 1 << 21), ": en-t\xEAte de 12 octets non pris en charge.\n"},
        {bitmap(40, 7, 9, -1, 1 << 21), ": profondeur de 7 bits non prise en charge.\n"},
        {bitmap(40, 8, 2, -1, 1 << 21), ": compression 2 non prise en charge.\n"},
        {bitmap(40, 8, 1, -1, 1 << 21), ": dimensions -1x2097152 non prises en charge.\n"},
        {bitmap(40, 8, 1, 1 << 21, -5), ": dimensions 2097152x-5 non prises en charge.\n"},
        {bitmap(40, 8, 0, 1 << 21, -5), ": image trop grande (2097152x5).\n"},
        {bitmap(40, 8, 0, 20, -5), "est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n"},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.bytes);
        Picture picture;
        const Loaded result = load(picture, path);
        EXPECT_TRUE(result.failed) << c.message;
        // Comparing the whole output, not searching in it, is what proves that no second message
        // follows the first.
        EXPECT_EQ(result.output, "ERREUR : '" + path + "' " + c.message);
    }
}

TEST(PictureReader, MissingFileCannotBeOpened)
{
    TempDir dir;
    const std::string path = dir.file("missing.bmp");
    Picture picture;
    const Loaded result = load(picture, path);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.output, "ERREUR : '" + path + "' ne peut pas \xEAtre ouvert.\n");
}

TEST(PictureReader, ChannelMasksComeFromTheFileAtSixteenAndThirtyTwoBits)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<int> colour;  // blue, green, red, alpha of the first pixel
    };
    auto bitmap = [](std::uint16_t depth, std::uint32_t compression, std::vector<std::uint32_t> masks,
                     std::vector<std::uint8_t> pixel) {
        BitmapBuilder bmp;
        bmp.size(1, 1, depth).withPixels(std::move(pixel));
        bmp.compression = compression;
        bmp.masks = std::move(masks);
        return bmp.build();
    };
    // Masks are listed red, green, blue, alpha, and pixel bytes low byte first. Bytes 1F F8 make
    // 0xF81F, full red and blue with no green; 1F 00 under the reversed masks is full red. With
    // compression 6, 0x7000 under the alpha mask 0xF000 gives 7 of 15, scaled to 7 x 255 / 15 =
    // 119. A colour mask of 0 gives 0, while a missing or zero alpha mask gives 255.
    const Case cases[] = {
        {"5-6-5 masks", bitmap(16, 3, {0xF800, 0x07E0, 0x001F}, {0x1F, 0xF8}), {255, 0, 255, 255}},
        {"masks in any order", bitmap(16, 3, {0x001F, 0x07E0, 0xF800}, {0x1F, 0x00}), {0, 0, 255, 255}},
        {"alpha with compression 6", bitmap(16, 6, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x00, 0x70}), {0, 0, 0, 119}},
        // 32 bits follow their masks too; three masks after a 40-byte header
        // name no alpha.
        {"32 bits, red in the low byte", bitmap(32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, {1, 2, 3, 4}),
         {3, 2, 1, 255}},
        {"32 bits with compression 6 and no masks", bitmap(32, 6, {0, 0, 0, 0}, {5, 6, 7, 8}), {0, 0, 0, 255}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Picture picture;
        const Loaded result = loadBytes(picture, dir, c.file);
        ASSERT_FALSE(result.failed) << c.what << ": " << result.output;
        const PixelColor colour = colorAt(picture, 0, 0);
        EXPECT_EQ((std::vector<int>{colour.blue, colour.green, colour.red, colour.alpha}), c.colour) << c.what;
    }
}
