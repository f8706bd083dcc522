// Bitmaps written by ImageMagick, Pillow and ffmpeg (tests/fixtures, with the
// command that made each): one picture in every encoding the tools write
// must give the same raw words, and a top-down file the outputs of the same
// picture stored bottom-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

#ifndef TEST_FIXTURES_DIR
#error "TEST_FIXTURES_DIR names the folder of the fixture bitmaps"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string fixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/" + name;
}

// The outcome of one converter run: its exit status, the text it printed and the content of the
// file it wrote. The tests compare all three, so two sources count as equal only when the
// converter also said the same about them.
struct Converted {
    int status;
    std::string output;
    Bytes bytes;
};

// Runs the converter on one source and reads the result back at once. Runs that share a TempDir
// write to the same "out" path, so the bytes must be copied into the result before the next run
// replaces the file. The options go after the input and output arguments.
Converted convert(const TempDir& dir, const std::string& source, std::vector<std::string> options = {})
{
    std::vector<std::string> arguments{"-i", source, "-o", dir.file("out")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const RunResult run = runConverterWith(arguments);
    return {run.status, run.output, readBytes(dir.file("out"))};
}

struct Encoding {
    const char* file;
    const char* loading;  // the loading line, after "Loading a "
};

struct Family {
    const char* reference;  // whose raw words every encoding must give
    std::vector<Encoding> encodings;
};

// The expected text pins down how a file was read, not just what came out. Sources of 1, 4 and 8
// bits announce 2, 16 and 256 colours and then the palette line; those of 16, 24 and 32 bits
// announce 0 colours and no palette. A run-length file announces the same as a plain one of its
// depth.
const Family families[] = {
    {"p16-im-24.bmp",
     {
         {"p16-im-4bit.bmp", "13x7 4bits (16 colors) picture...\nReading palette...\n"},
         {"p16-rle4.bmp", "13x7 4bits (16 colors) picture...\nReading palette...\n"},
         {"p16-im-rle8.bmp", "13x7 8bits (256 colors) picture...\nReading palette...\n"},
         {"p16-pil-8bit.bmp", "13x7 8bits (256 colors) picture...\nReading palette...\n"},
         {"p16-ff-pal8.bmp", "13x7 8bits (256 colors) picture...\nReading palette...\n"},
         {"p16-im-565.bmp", "13x7 16bits (0 colors) picture...\n"},
         {"p16-im-555.bmp", "13x7 16bits (0 colors) picture...\n"},
         {"p16-ff-565.bmp", "13x7 16bits (0 colors) picture...\n"},
         {"p16-ff-555.bmp", "13x7 16bits (0 colors) picture...\n"},
         {"p16-topdown-24.bmp", "13x7 24bits (0 colors) picture...\n"},
         {"p16-ff-bgra.bmp", "13x7 32bits (0 colors) picture...\n"},
         {"p16-im-32.bmp", "13x7 32bits (0 colors) picture...\n"},
         // 32 bits by their masks: no alpha mask, or one of 0, is opaque
         // whatever the fourth byte holds; any order of the channels.
         {"p16-xrgb-h124.bmp", "13x7 32bits (0 colors) picture...\n"},
         {"p16-masks-h40.bmp", "13x7 32bits (0 colors) picture...\n"},
         {"p16-rgba-h108.bmp", "13x7 32bits (0 colors) picture...\n"},
         {"p16-rgba-comp6.bmp", "13x7 32bits (0 colors) picture...\n"},
     }},
    {"p2-im-24.bmp",
     {
         {"p2-im-1bit.bmp", "19x5 1bits (2 colors) picture...\nReading palette...\n"},
         {"p2-pil-1bit.bmp", "19x5 1bits (2 colors) picture...\nReading palette...\n"},
         {"p2-ff-1bit.bmp", "19x5 1bits (2 colors) picture...\nReading palette...\n"},
     }},
    {"alpha-im-32.bmp",
     {
         {"alpha-im-1555.bmp", "6x3 16bits (0 colors) picture...\n"},
         {"alpha-im-4444.bmp", "6x3 16bits (0 colors) picture...\n"},
         {"alpha-rgba-comp6.bmp", "6x3 32bits (0 colors) picture...\n"},
     }},
};

}  // namespace

TEST(Fixtures, OnePictureInEveryEncodingGivesTheSameRawWords)
{
    TempDir dir;
    for (const Family& family : families) {
        const Converted reference = convert(dir, fixture(family.reference));
        // Stops the test here, since each comparison below needs the reference's bytes. The checks
        // on the encodings only record a failure, so one bad file does not hide the results of the
        // others.
        ASSERT_EQ(reference.status, 0) << family.reference << ": " << reference.output;
        for (const Encoding& encoding : family.encodings) {
            const Converted converted = convert(dir, fixture(encoding.file));
            EXPECT_EQ(converted.status, 0) << encoding.file;
            EXPECT_EQ(converted.output, std::string("Loading a ") + encoding.loading) << encoding.file;
            EXPECT_EQ(converted.bytes, reference.bytes) << encoding.file << " against " << family.reference;
        }
    }
}

TEST(Fixtures, RawWordsShowThePictureTopRowFirst)
{
    // picture16's top row is white, its bottom row every colour once from
    // white, black, red; alpha.png's top row starts opaque black, clear white.
    TempDir dir;
    const Bytes p16 = convert(dir, fixture("p16-im-rle8.bmp")).bytes;
    // Two bytes a pixel: 2 x 13 x 7 = 182. The size has to hold before the indexing below, which
    // reaches into the last row.
    ASSERT_EQ(p16.size(), 2u * 13 * 7);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_EQ(p16[2 * i] | p16[2 * i + 1] << 8, 0xFFFF) << "top row, pixel " << i;
    // Six rows of 13 two-byte words come before the bottom row, so it starts at byte 156.
    const std::size_t bottom = 2 * 13 * 6;
    // The words are stored low byte first, with red in the top five bits and the lowest bit set
    // for an opaque pixel: white is 0xFFFF, opaque black 0x0001, and red 31 << 11 | 1 = 0xF801.
    EXPECT_EQ(p16[bottom] | p16[bottom + 1] << 8, 0xFFFF);
    EXPECT_EQ(p16[bottom + 2] | p16[bottom + 3] << 8, 0x0001);
    EXPECT_EQ(p16[bottom + 4] | p16[bottom + 5] << 8, 0xF801);
    const Bytes alpha = convert(dir, fixture("alpha-im-1555.bmp")).bytes;
    ASSERT_GE(alpha.size(), 4u);
    EXPECT_EQ(alpha[0] | alpha[1] << 8, 0x0001);
    // Clear white keeps all its colour bits and loses only the lowest one: 0xFFFE. A reader that
    // dropped the alpha of a 1-5-5-5 source would give 0xFFFF here.
    EXPECT_EQ(alpha[2] | alpha[3] << 8, 0xFFFE);
}

TEST(Fixtures, TopDownRowsGiveTheOutputsOfBottomUpRowsWithEveryTransform)
{
    TempDir dir;
    // The empty set compares the plain output, the others single and combined transforms. An
    // option that takes a value fills two elements, as "-t" and "picture" do, because each element
    // is passed to the converter as one argument.
    const std::vector<std::vector<std::string>> optionSets = {
        {}, {"-f"}, {"-fY"}, {"-fX"}, {"-fL"}, {"-fR"}, {"-fYLX"}, {"-fRRY"}, {"-t", "picture"}, {"-f", "-t", "picture"},
    };
    for (const std::vector<std::string>& options : optionSets) {
        std::string what;
        for (const std::string& option : options)
            what += option + " ";
        const Converted bottomUp = convert(dir, fixture("p16-im-24.bmp"), options);
        const Converted topDown = convert(dir, fixture("p16-topdown-24.bmp"), options);
        EXPECT_EQ(topDown.status, 0) << what;
        // The printed text must match too, so the order of the rows in the file may not show in
        // the messages either.
        EXPECT_EQ(topDown.output, bottomUp.output) << what;
        EXPECT_EQ(topDown.bytes, bottomUp.bytes) << what;
    }
}
