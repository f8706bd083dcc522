// One palettized picture saved by Pillow twice, as an 8-bit bitmap with its
// palette and as a 24-bit bitmap (tests/fixtures/make_palette_pair.py): -8
// keeps the first one's indices and builds a palette for the second, and
// both must stand for the same GP32 colours, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

#ifndef TEST_FIXTURES_DIR
#error "TEST_FIXTURES_DIR names the folder of the test pictures"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<unsigned>;

constexpr std::int32_t spriteWidth = 21;

std::string fixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/" + name;
}

Words wordsOf(const Bytes& bytes)
{
    Words words;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(unsigned(bytes[i]) | unsigned(bytes[i + 1]) << 8);
    return words;
}

// Each index looked up in the palette file.
Words decoded(const Bytes& indices, const Bytes& paletteFile)
{
    const Words palette = wordsOf(paletteFile);
    Words words;
    for (std::uint8_t index : indices)
        words.push_back(palette.at(index));
    return words;
}

struct Conversion {
    std::string notes;  // what -8 printed after the loading announcement
    Bytes indices;      // the plain stream
    Bytes palette;
    Bytes raw;          // the raw picture of the same source
};

class PalettePair : public ::testing::Test {
protected:
    Conversion convert(const std::string& source, const std::string& name)
    {
        Conversion result;
        const RunResult raw = runConverterWith({"-i", source, "-o", dir.file(name + ".gp32")});
        EXPECT_EQ(raw.status, 0) << raw.output;
        result.raw = readBytes(dir.file(name + ".gp32"));
        const RunResult indexed = runConverterWith(
            {"-i", source, "-o", dir.file(name + ".idx"), "-8", "-pgp32", dir.file(name + ".pal")});
        EXPECT_EQ(indexed.status, 0) << indexed.output;
        result.notes = indexed.output.substr(raw.output.size());
        result.indices = readBytes(dir.file(name + ".idx"));
        result.palette = readBytes(dir.file(name + ".pal"));
        return result;
    }

    // gp32view's picture of an output, converted raw again: the colours it
    // shows, whatever palette and indices it was drawn with.
    Bytes shown(const std::vector<std::string>& viewerArguments, const std::string& name)
    {
        std::vector<std::string> arguments{"--width", std::to_string(spriteWidth)};
        arguments.insert(arguments.end(), viewerArguments.begin(), viewerArguments.end());
        arguments.push_back(dir.file(name + "-view.bmp"));
        const ViewerRun view = runViewerWith(arguments);
        EXPECT_EQ(view.status, 0) << view.errors;
        const RunResult raw = runConverterWith({"-i", dir.file(name + "-view.bmp"), "-o", dir.file(name + "-view.gp32")});
        EXPECT_EQ(raw.status, 0) << raw.output;
        return readBytes(dir.file(name + "-view.gp32"));
    }

    TempDir dir;
};

}  // namespace

TEST_F(PalettePair, EightBitAndTrueColourSavesGiveTheSameColours)
{
    const Conversion eight = convert(fixture("sprite-8bit.bmp"), "eight");
    const Conversion rgb = convert(fixture("sprite-24bit.bmp"), "rgb");

    EXPECT_EQ(eight.notes, "Already palettized. Skip PALETTIZATION sequence!\nSaving GP32 palette file '" +
                               dir.file("eight.pal") + "'...\n");
    // Nine palette entries: one is never used and two are one GP32 colour.
    EXPECT_EQ(rgb.notes, "Palettized: 7 colors.\nSaving GP32 palette file '" + dir.file("rgb.pal") + "'...\n");
    ASSERT_EQ(eight.raw, rgb.raw) << "the two saves hold different pictures";
    ASSERT_EQ(eight.indices.size(), rgb.raw.size() / 2);
    ASSERT_EQ(rgb.indices.size(), rgb.raw.size() / 2);
    // The source's palette is kept as it stands, so the 8-bit picture keeps
    // its two entries of one GP32 colour, which the built palette merges.
    EXPECT_EQ(std::set<std::uint8_t>(eight.indices.begin(), eight.indices.end()).size(), 8u);
    EXPECT_EQ(std::set<std::uint8_t>(rgb.indices.begin(), rgb.indices.end()).size(), 7u);
    EXPECT_NE(eight.indices, rgb.indices);

    Words rawColours = wordsOf(rgb.raw);
    for (unsigned& word : rawColours)
        word &= ~1u;
    EXPECT_EQ(decoded(eight.indices, eight.palette), rawColours);
    EXPECT_EQ(decoded(rgb.indices, rgb.palette), rawColours);

    const Bytes eightShown = shown({"--palette", dir.file("eight.pal"), dir.file("eight.idx")}, "eight");
    const Bytes rgbShown = shown({"--palette", dir.file("rgb.pal"), dir.file("rgb.idx")}, "rgb");
    ASSERT_FALSE(eightShown.empty());
    EXPECT_EQ(rgbShown, eightShown);
}
