// The index stream writer: plain and run-length streams in memory and on
// disk, and the -8 branch through the whole program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gp32/IndexedWriter.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "support/BitmapBuilder.h"
#include "support/MemoryPicture.h"
#include "support/ReferenceRunLength.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Passes on what saveIndexed returns; the tests below expect false when the stream has been
// written.
bool savedIndexed(const Picture& picture, const char* path, bool runLength)
{
    PictureView view(picture);
    return saveIndexed(path, runLength, view);
}

const std::string loading8 = "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\n";

}  // namespace

TEST(IndexedWriter, EncodesStraightIntoTheOutputBufferAcrossFlushes)
{
    // About 1.5 MiB of encoded bytes, several times the output buffer.
    TempDir dir;
    // The fixed seed makes mt19937 give the same sequence on every platform, so a failure can be
    // repeated.
    std::mt19937 random(11);
    Bytes indices;
    while (indices.size() < 1500 * 1000) {
        // About half the draws add a run of 1 to 200 equal bytes, the others a single byte, so the
        // encoder meets both repeated and unrepeated stretches.
        const std::size_t length = random() % 2 ? 1 + random() % 200 : 1;
        indices.insert(indices.end(), length, std::uint8_t(random()));
    }
    // The last draw can overshoot 1,500,000 by up to 199 bytes. The division drops them, giving
    // height 1500, and the resize then cuts the indices to exactly 1000 x 1500 for the picture and
    // the comparison alike.
    const std::int32_t width = 1000, height = std::int32_t(indices.size() / 1000);
    indices.resize(std::size_t(width) * std::size_t(height));
    const Picture picture = pictureInMemory(width, height, 8, indices);

    EXPECT_FALSE(savedIndexed(picture, dir.file("rle.idx").c_str(), true));
    EXPECT_EQ(readBytes(dir.file("rle.idx")), encodeRunLengthByteByByte(indices));
    EXPECT_FALSE(savedIndexed(picture, dir.file("plain.idx").c_str(), false));
    EXPECT_EQ(readBytes(dir.file("plain.idx")), indices);
}

TEST(IndexedWriter, EmptyPicturesGiveEmptyFilesInBothModes)
{
    TempDir dir;
    // One zero side is enough to leave no pixels, and then the run-length mode must not write even
    // a length byte.
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        BitmapBuilder bmp;
        bmp.size(width, height, 8);
        writeBytes(dir.file("in.bmp"), bmp.build());
        for (bool runLength : {false, true}) {
            const std::string what = std::to_string(width) + "x" + std::to_string(height) + (runLength ? " -r" : "");
            // Both modes write to one name: without this the -r round could pass on the file left
            // by the plain one.
            std::filesystem::remove(dir.file("out.idx"));
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8"};
            if (runLength)
                arguments.push_back("-r");
            EXPECT_EQ(runConverterWith(arguments).status, 0) << what;
            // file_size throws on a missing file, so existence is asserted first.
            ASSERT_TRUE(std::filesystem::exists(dir.file("out.idx"))) << what;
            EXPECT_EQ(std::filesystem::file_size(dir.file("out.idx")), 0u) << what;
        }
    }
}

TEST(IndexedWriter, WholeProgramRunCrossesTheRowEnd)
{
    // Stored bottom row first; -f keeps that order in the stream.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(4, 2, 8).withPixels({1, 2, 7, 7, /**/ 7, 7, 7, 3});
    writeBytes(dir.file("in.bmp"), bmp.build());
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-r", "-f"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Loading a 4x2 8bits (256 colors) picture...\n" + loading8);
    // The two rows are one sequence, 1 2 7 7 7 7 7 3. 0x02 goes before the two single bytes 1 and
    // 2, 0x81 before one 7 that stands for all five, and 0x01 before the last 3. Stopping at the
    // row end would split the five into two and three.
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{0x02, 1, 2, 0x81, 7, 0x01, 3}));
}

TEST(IndexedWriter, PlainStreamIsTheBufferOneBytePerPixelWhateverTheDepth)
{
    // Rows of 3 pixels are stored with fill bytes, which must not appear;
    // packed rows come out one index byte per pixel.
    TempDir dir;
    const std::pair<std::uint16_t, Bytes> cases[] = {
        {8, {9, 8, 7, /**/ 6, 5, 4}}, {4, {9, 15, 7, /**/ 0, 5, 4}}, {2, {3, 2, 1, /**/ 0, 1, 2}}, {1, {1, 0, 1, /**/ 1, 0, 0}}};
    for (const auto& [depth, indices] : cases) {
        BitmapBuilder bmp;
        bmp.size(3, 2, depth).withIndices(indices);
        writeBytes(dir.file("in.bmp"), bmp.build());
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-f"});
        EXPECT_EQ(run.status, 0) << depth;
        EXPECT_EQ(readBytes(dir.file("out.idx")), indices) << depth;
    }
}

TEST(IndexedWriter, IndexedModeWinsOverCSource)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 1, 8).withPixels({4, 5});
    writeBytes(dir.file("in.bmp"), bmp.build());
    // The default flip leaves a single row as it is, so the two index bytes come out in stored
    // order without -f.
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-t", "name", "-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{4, 5}));
}

namespace {

struct BranchCase {
    std::uint16_t depth;
    bool paletteFile;
    // '@' holds the place of the palette path, which is not known until the case's folder exists.
    const char* notes;  // after the loading announcement
    Bytes indices;
};

}  // namespace

TEST(IndexedWriter, BranchMessagesAndStatusForEachKindOfSource)
{
    // Two rows, so that the output shows which row comes first. The pixel
    // bytes count from 1: at 24 bits the first two pixels are both black to
    // the GP32, at 32 bits every alpha byte is below 128.
    const BranchCase cases[] = {
        {8, false, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\n", {1, 2, 3, 4}},
        {8, true, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\nSaving GP32 palette file '@'...\n",
         {1, 2, 3, 4}},
        {4, false, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\n", {1, 2, 3, 4}},
        {4, true, "Reading palette...\nAlready palettized. Skip PALETTIZATION sequence!\nSaving GP32 palette file '@'...\n",
         {1, 2, 3, 4}},
        {24, false, "Palettized: 3 colors.\n", {0, 0, 1, 2}},
        {24, true, "Palettized: 3 colors.\nSaving GP32 palette file '@'...\n", {0, 0, 1, 2}},
        {32, false, "Palettized: 1 colors.\n", {0, 0, 0, 0}},
        {32, true, "Palettized: 1 colors.\nSaving GP32 palette file '@'...\n", {0, 0, 0, 0}},
    };
    for (const BranchCase& c : cases) {
        TempDir dir;
        const std::string palette = dir.file("out.pal");
        const std::size_t bytesPerPixel = (c.depth + 7u) / 8u;
        BitmapBuilder bmp;
        bmp.size(2, 2, c.depth);
        if (c.depth <= 8) {
            bmp.withIndices({1, 2, 3, 4});
        } else {
            // At 24 bits the pixels are 1 2 3, 4 5 6, 7 8 9 and 10 11 12. Without the low 3 bits
            // the first two become 0 0 0, the third 0 1 1 and the fourth 1 1 1, hence the indices
            // 0 0 1 2. At 32 bits the alpha bytes are 4, 8, 12 and 16, so all four pixels are
            // transparent and share index 0.
            for (std::size_t i = 0; i < 4 * bytesPerPixel; ++i)
                bmp.pixels.push_back(std::uint8_t(i + 1));
        }
        writeBytes(dir.file("in.bmp"), bmp.build());
        std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-f"};
        if (c.paletteFile)
            arguments.insert(arguments.end(), {"-pgp32", palette});
        const RunResult run = runConverterWith(arguments);

        std::string notes = c.notes;
        if (const std::size_t at = notes.find('@'); at != std::string::npos)
            notes.replace(at, 1, palette);
        // The announcement gives 2 to the power of the depth for sources with a palette, 16 or 256
        // here, and 0 for the others.
        const std::string colors = c.depth <= 8 ? std::to_string(1 << c.depth) : "0";
        const std::string what = std::to_string(c.depth) + (c.paletteFile ? " bits with palette" : " bits");
        EXPECT_EQ(run.output, "Loading a 2x2 " + std::to_string(c.depth) + "bits (" + colors + " colors) picture...\n" + notes)
            << what;
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(readBytes(dir.file("out.idx")), c.indices) << what;
        // Each case has a fresh folder, so a palette found here comes from this run; without
        // -pgp32 there must be none.
        EXPECT_EQ(std::filesystem::exists(palette), c.paletteFile) << what;
    }
}
