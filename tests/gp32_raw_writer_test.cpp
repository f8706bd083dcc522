// The raw GP32 picture writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "gp32/RawWriter.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

TEST(Gp32Raw, WordsFollowTheBufferRowByRowLowByteFirst)
{
    TempDir dir;
    Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.bitsPerPixel = 24;
    picture.bytesPerPixel = 3;
    ASSERT_FALSE(picture.pixels.allocate(12));
    const std::uint8_t bgr[] = {0, 0, 255, /**/ 0, 255, 0, /**/ 255, 0, 0, /**/ 255, 255, 255};
    std::copy(std::begin(bgr), std::end(bgr), picture.pixels.data());
    PictureView view(picture);
    EXPECT_FALSE(saveGp32(dir.file("out.gp32").c_str(), view));
    EXPECT_EQ(readBytes(dir.file("out.gp32")), (std::vector<std::uint8_t>{0x01, 0xF8, 0xC1, 0x07, 0x3F, 0x00, 0xFF, 0xFF}));
}

// The words of each depth's pixels through the whole program; each case
// gives them in file order, as -f writes them.
TEST(Gp32Raw, WholeProgramWordsAtEachDepth)
{
    struct Case {
        const char* what;
        BitmapBuilder bmp;
        std::vector<std::uint8_t> raw;
    };
    std::vector<Case> cases;

    BitmapBuilder palettized;
    palettized.size(3, 1, 8).withPixels({2, 0, 1});
    palettized.withPalette({0, 0, 0, /**/ 255, 255, 255, /**/ 0, 0, 255});
    cases.push_back({"8 bits, looked up in the palette", palettized, {0x01, 0xF8, 0x01, 0x00, 0xFF, 0xFF}});

    // 16 bits, 1-5-5-5 words: white and black, each with the top bit set and
    // clear. An alpha mask counts with compression 6, or with an information
    // header of 56 bytes or more; else alpha is 255 and every flag is set.
    const std::vector<std::uint8_t> flagsFromAlpha{0xFF, 0xFF, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x00};
    const std::vector<std::uint8_t> allFlags{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00};
    const auto words = [](std::uint32_t compression, std::uint32_t infoHeaderSize, std::vector<std::uint32_t> masks) {
        BitmapBuilder bmp;
        bmp.size(4, 1, 16).withPixels({0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00});
        bmp.compression = compression;
        bmp.infoHeaderSize = infoHeaderSize;
        bmp.masks = std::move(masks);
        return bmp;
    };
    cases.push_back({"16 bits, alpha mask, compression 6", words(6, 40, {0x7C00, 0x03E0, 0x001F, 0x8000}), flagsFromAlpha});
    cases.push_back({"16 bits, alpha mask, 56-byte header", words(3, 56, {0x7C00, 0x03E0, 0x001F, 0x8000}), flagsFromAlpha});
    cases.push_back({"16 bits, alpha mask, 124-byte header", words(3, 124, {0x7C00, 0x03E0, 0x001F, 0x8000}), flagsFromAlpha});
    cases.push_back({"16 bits, alpha mask 0", words(3, 124, {0x7C00, 0x03E0, 0x001F, 0}), allFlags});
    // Three masks after a 40-byte header: what follows them is no mask.
    cases.push_back({"16 bits, three masks after a 40-byte header", words(3, 40, {0x7C00, 0x03E0, 0x001F}), allFlags});
    cases.push_back({"16 bits, no masks", words(0, 40, {}), allFlags});

    // 32 bits, large enough to cross the output buffer more than once, of
    // colours whose words are known: 5 bits a channel, the low 3 bits cut
    // off, and the flag set for alpha above 128.
    struct Known {
        std::uint8_t blue, green, red, alpha;
        std::uint16_t word;
    };
    const Known known[] = {
        {0, 0, 255, 255, 0xF801},                        // red
        {0, 255, 0, 255, 0x07C1},                        // green
        {255, 0, 0, 255, 0x003F},                        // blue
        {255, 255, 255, 0, 0xFFFE},                      // white, transparent
        {0, 0, 0, 128, 0x0000},                          // alpha 128: no flag
        {0, 0, 0, 129, 0x0001},                          // alpha 129: the flag
        {7, 7, 7, 255, 0x0001},                          // 7 is cut to 0
        {8, 8, 8, 129, 0b00001'00001'00001'1},           // 8 is 1
        {0x18, 0x28, 0x88, 200, 0b10001'00101'00011'1},  // 3, 5 and 17
    };
    BitmapBuilder large;
    large.size(1001, 300, 32);
    std::vector<std::uint8_t> largeRaw;
    for (std::size_t p = 0; p < std::size_t{1001} * 300; ++p) {
        const Known& k = known[(p * 7 + p / 1001) % std::size(known)];
        large.pixels.insert(large.pixels.end(), {k.blue, k.green, k.red, k.alpha});
        largeRaw.insert(largeRaw.end(), {std::uint8_t(k.word), std::uint8_t(k.word >> 8)});
    }
    cases.push_back({"32 bits, flag from alpha above 128", large, largeRaw});

    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir.file("in.bmp"), c.bmp.build());
        const std::uint16_t depth = c.bmp.bitsPerPixel;
        const std::string loading = "Loading a " + std::to_string(c.bmp.width) + "x" + std::to_string(c.bmp.height) +
                                    " " + std::to_string(depth) + "bits (" +
                                    std::to_string(depth <= 8 ? 1 << depth : 0) + " colors) picture...\n" +
                                    (depth <= 8 ? "Reading palette...\n" : "");
        // The words in file order (-f), then top row first as by default.
        const std::size_t rowWords = 2 * std::size_t(c.bmp.width);
        std::vector<std::uint8_t> topFirst;
        for (std::size_t end = c.raw.size(); end >= rowWords && rowWords > 0; end -= rowWords)
            topFirst.insert(topFirst.end(), c.raw.begin() + std::ptrdiff_t(end - rowWords),
                            c.raw.begin() + std::ptrdiff_t(end));
        for (const bool fileOrder : {true, false}) {
            const std::string what = std::string(c.what) + (fileOrder ? ", -f" : ", top row first");
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")};
            if (fileOrder)
                arguments.push_back("-f");
            const RunResult run = runConverterWith(arguments);
            EXPECT_EQ(run.status, 0) << what;
            EXPECT_EQ(run.output, loading) << what;
            const std::vector<std::uint8_t> out = readBytes(dir.file("out.gp32"));
            const std::vector<std::uint8_t>& expected = fileOrder ? c.raw : topFirst;
            ASSERT_EQ(out.size(), expected.size()) << what;
            const auto difference = std::mismatch(out.begin(), out.end(), expected.begin());
            EXPECT_TRUE(difference.first == out.end())
                << what << ": byte " << difference.first - out.begin() << " is " << int(*difference.first) << ", not "
                << int(*difference.second);
        }
    }
}
