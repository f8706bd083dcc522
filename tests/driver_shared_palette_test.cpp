// --use-palette and --key through the whole converter: the forms of their
// values, a palette given through a pipe, and a picture mapped onto the
// palette built for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#if !defined(_WIN32)
#include "support/FifoWriter.h"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string loading24 = "Loading a 2x1 24bits (0 colors) picture...\n";

// A 2 x 1 picture: magenta, then blue.
Bytes magentaAndBlue()
{
    BitmapBuilder bmp;
    bmp.size(2, 1, 24).withPixels({255, 0, 255, 255, 0, 0});
    return bmp.build();
}

// Its two colours from entry 1.
Bytes paletteOfMagentaAndBlue()
{
    Bytes palette(512, 0);
    palette[2] = 0x3E;  // 0xF83E, magenta
    palette[3] = 0xF8;
    palette[4] = 0x3E;  // 0x003E, blue
    return palette;
}

}  // namespace

TEST(DriverColorKey, OnlySixHexadecimalDigitsAreAKey)
{
    TempDir dir;
    writeBytes(dir.file("in.bmp"), magentaAndBlue());
    struct Case {
        std::vector<std::string> key;  // the arguments that give it
        bool accepted;
        std::string shown;  // the value the refusal names
    };
    const Case cases[] = {
        {{"--key", "FF00FF"}, true, ""},
        {{"--key", "ff00ff"}, true, ""},
        {{"--key=fF00Ff"}, true, ""},
        {{"--key", "F800F8"}, true, ""},  // the same GP32 colour
        {{"--key", "F900FA"}, true, ""},
        {{"--key", "#FF00FF"}, false, "#FF00FF"},
        {{"--key", "FF00F"}, false, "FF00F"},
        {{"--key", "FF00FF0"}, false, "FF00FF0"},
        {{"--key", "FG00FF"}, false, "FG00FF"},
        {{"--key", "0xFF00"}, false, "0xFF00"},
        {{"--key", " FF00FF"}, false, " FF00FF"},
        {{"--key", "FF00FF "}, false, "FF00FF "},
        {{"--key", "-FF00F"}, false, "-FF00F"},
        {{"--key", ""}, false, ""},
        {{"--key="}, false, ""},
        // The last --key counts, like every option given twice.
        {{"--key", "nothing", "--key", "FF00FF"}, true, ""},
        {{"--key", "FF00FF", "--key=FF00FG"}, false, "FF00FG"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")};
        arguments.insert(arguments.end(), c.key.begin(), c.key.end());
        const RunResult run = runConverterWith(arguments);
        SCOPED_TRACE(c.key.back());
        if (!c.accepted) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.output, "ERREUR : '" + c.shown + "' n'est pas une couleur RRGGBB.\n");
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.output;
        // Magenta loses its flag bit and keeps its colour; blue is untouched.
        EXPECT_EQ(readBytes(dir.file("out.gp32")), (Bytes{0x3E, 0xF8, 0x3F, 0x00}));
    }
}

TEST(DriverUsePalette, TheValueIsTheNextArgumentOrFollowsTheEqualsSign)
{
    TempDir dir;
    writeBytes(dir.file("in.bmp"), magentaAndBlue());
    writeBytes(dir.file("pal.pgp32"), paletteOfMagentaAndBlue());
    const std::string source = dir.file("in.bmp"), target = dir.file("out.idx"), palette = dir.file("pal.pgp32");
    const std::string mapped = loading24 + "Mapped onto palette '" + palette + "'.\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{"-i", source, "-o", target, "-8", "--use-palette", palette}, 0, mapped},
        {{"-i", source, "-o", target, "-8", "--use-palette=" + palette}, 0, mapped},
        {{"--use-palette", palette, "-8", "-i", source, "-o", target}, 0, mapped},
        {{"-i", source, "-o", target, "-8", "--use-palette", "missing", "--use-palette", palette}, 0, mapped},
        // An empty name names no file.
        {{"-i", source, "-o", target, "-8", "--use-palette="}, 1,
         loading24 + "ERREUR : '' ne peut pas \xEAtre ouvert.\n"},
        // A value is the next argument, whatever it looks like.
        {{"-i", source, "-8", "-pgp32", "--use-palette"}, 1, "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9."},
        {{"-i", source, "-o", target, "-8", "--use-palette", "--key"}, 1,
         loading24 + "ERREUR : '--key' ne peut pas \xEAtre ouvert.\n"},
        // Other spellings are the unknown letter '-', and the next argument
        // is an argument of its own.
        {{"-i", source, "-o", target, "-8", "--use-palette:" + palette}, 0,
         "INFO : -- Flag ignor\xE9.\n" + loading24 + "Palettized: 2 colors.\n"},
        {{"-i", source, "-o", target, "-8", "--Use-palette", palette}, 0,
         "INFO : -- Flag ignor\xE9.\nINFO : Je ne comprends pas '" + palette + "'. Je l'ignore donc.\n" +
             loading24 + "Palettized: 2 colors.\n"},
        {{"-i", source, "-o", target, "-8", "--use-palette"}, 1, "ERREUR : Flag --use-palette sans valeur.\n"},
        {{"-i", source, "-o", target, "-8", "--key"}, 1, "ERREUR : Flag --key sans valeur.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const RunResult run = runConverterWith(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(DriverUsePalette, AnUnmatchedPixelLeavesOldOutputsAsTheyWere)
{
    TempDir dir;
    writeBytes(dir.file("in.bmp"), magentaAndBlue());
    Bytes onlyBlue = paletteOfMagentaAndBlue();
    onlyBlue[2] = onlyBlue[3] = 0;
    writeBytes(dir.file("blue.pgp32"), onlyBlue);
    writeBytes(dir.file("out.idx"), {'o', 'l', 'd'});
    writeBytes(dir.file("out.pal"), {'o', 'l', 'd'});
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "-r",
                                            "--use-palette", dir.file("blue.pgp32"), "-pgp32", dir.file("out.pal")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, loading24 + "ERREUR : '" + dir.file("in.bmp") +
                              "' : la couleur FF00FF (x 0, y 0) n'est pas dans la palette '" + dir.file("blue.pgp32") +
                              "'.\n");
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(readBytes(dir.file("out.pal")), (Bytes{'o', 'l', 'd'}));
    // Keyed, magenta is transparent and needs no entry.
    const RunResult keyed = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "--key",
                                              "FF00FF", "--use-palette", dir.file("blue.pgp32")});
    EXPECT_EQ(keyed.status, 0) << keyed.output;
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{0, 2}));
}

#if !defined(_WIN32)
// A palette through a pipe is read whole first, as a source is; its kind is
// told from the bytes, so a palette file and a bitmap both work.
TEST(DriverUsePalette, APaletteFromAPipeIsReadLikeAFile)
{
    TempDir dir;
    writeBytes(dir.file("in.bmp"), magentaAndBlue());
    BitmapBuilder indexed;
    indexed.size(1, 1, 8).withPalette({0, 0, 0, 255, 0, 255, 255, 0, 0}).withIndices({0});
    indexed.colorsUsed = 3;
    struct Case {
        const char* what;
        Bytes palette;
        std::string notes;  // what the palette's reading prints
    };
    const Case cases[] = {
        {"palette file", paletteOfMagentaAndBlue(), ""},
        {"bitmap", indexed.build(), "Loading a 1x1 8bits (3 colors) picture...\nReading palette...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FifoWriter pipe(dir.file("pipe"), c.palette);
        const RunResult run = runConverterWith(
            {"-i", dir.file("in.bmp"), "-o", dir.file("out.idx"), "-8", "--use-palette", dir.file("pipe")});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, loading24 + c.notes + "Mapped onto palette '" + dir.file("pipe") + "'.\n");
        EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{1, 2}));
    }
}
#endif

namespace {

std::vector<unsigned> decoded(const Bytes& indices, const Bytes& palette)
{
    std::vector<unsigned> words;
    for (const std::uint8_t index : indices)
        words.push_back(unsigned(palette.at(2 * index)) | unsigned(palette.at(2 * index + 1)) << 8);
    return words;
}

}  // namespace

// The palette -8 builds for a picture, given back with --use-palette, gives
// the same colours, and the same index stream wherever entry 0 is not an
// opaque black: the lowest-entry rule finds each colour where the builder
// put it, transparent pixels take 0 either way, and black in the zero
// entries past the colours is found at its own entry first. (A black in
// entry 0 is found again in the first zero entry past the colours.)
TEST(DriverUsePalette, APictureMappedOntoItsOwnBuiltPaletteGivesTheSameStream)
{
    TempDir dir;
    std::mt19937 random(31);
    const std::vector<std::string> orders[] = {{}, {"-fL"}, {"-fXY"}, {"-f"}};
    for (const std::uint16_t depth : {24, 32}) {
        for (const std::vector<std::string>& order : orders) {
            const std::int32_t width = 1 + std::int32_t(random() % 40), height = 1 + std::int32_t(random() % 30);
            SCOPED_TRACE(std::to_string(depth) + " bits " + std::to_string(width) + "x" + std::to_string(height) +
                         (order.empty() ? "" : " " + order[0]));
            // A few colours, black among them, and alpha on both sides of 128.
            const std::uint8_t colors[][3] = {{0, 0, 0}, {255, 255, 255}, {10, 200, 30}, {7, 7, 7}, {90, 0, 250}};
            BitmapBuilder bmp;
            bmp.size(width, height, depth);
            for (std::int32_t i = 0; i < width * height; ++i) {
                const std::uint8_t* color = colors[random() % 5];
                bmp.pixels.insert(bmp.pixels.end(), color, color + 3);
                if (depth == 32)
                    bmp.pixels.push_back(std::uint8_t(i == 0 || random() % 3 == 0 ? 100 : 200));
            }
            writeBytes(dir.file("in.bmp"), bmp.build());
            std::vector<std::string> built{"-i", dir.file("in.bmp"), "-o", dir.file("built.idx"), "-8",
                                           "-pgp32", dir.file("built.pal")};
            built.insert(built.end(), order.begin(), order.end());
            ASSERT_EQ(runConverterWith(built).status, 0);
            std::vector<std::string> mapped{"-i", dir.file("in.bmp"), "-o", dir.file("mapped.idx"), "-8",
                                            "-pgp32", dir.file("mapped.pal"), "--use-palette", dir.file("built.pal")};
            mapped.insert(mapped.end(), order.begin(), order.end());
            const RunResult run = runConverterWith(mapped);
            ASSERT_EQ(run.status, 0) << run.output;
            const Bytes builtPalette = readBytes(dir.file("built.pal"));
            EXPECT_EQ(readBytes(dir.file("mapped.pal")), builtPalette);
            EXPECT_EQ(decoded(readBytes(dir.file("mapped.idx")), builtPalette),
                      decoded(readBytes(dir.file("built.idx")), builtPalette));
            // At 32 bits the first pixel is transparent and keeps entry 0.
            const bool blackInEntry0 = depth == 24 && builtPalette[0] == 0 && builtPalette[1] == 0;
            if (!blackInEntry0) {
                EXPECT_EQ(readBytes(dir.file("mapped.idx")), readBytes(dir.file("built.idx")));
            }
        }
    }
}

// The key's pass over the raw words, at every depth and across the writer's
// chunks: every word of the key's colour loses its flag bit, and no other
// word changes.
TEST(DriverColorKey, RawWordsOfTheKeyColourAloneLoseTheirFlag)
{
    TempDir dir;
    std::mt19937 random(5);
    const std::int32_t width = 509, height = 331;  // more pixels than one chunk of the writer
    for (const std::uint16_t depth : {8, 16, 24, 32}) {
        SCOPED_TRACE(std::to_string(depth) + " bits");
        // A quarter of the pixels white (as 16-bit 5-5-5 words: 0x7FFF; at 8
        // bits a quarter of the palette), the rest random.
        BitmapBuilder bmp;
        bmp.size(width, height, depth);
        const bool white = depth == 8;
        for (std::int32_t i = 0; i < width * height; ++i) {
            const bool keyed = !white && random() % 4 == 0;
            for (int byte = 0; byte < depth / 8; ++byte) {
                const bool alphaByte = depth == 32 && byte == 3;
                const std::uint8_t value = depth == 16 ? (byte == 0 ? 0xFF : 0x7F) : 0xFB;
                bmp.pixels.push_back(keyed && !alphaByte ? value : std::uint8_t(random()));
            }
        }
        if (depth == 8) {
            for (int entry = 0; entry < 256; ++entry) {
                const std::uint8_t level = entry % 4 == 0 ? 0xFB : std::uint8_t(random());
                bmp.palette.insert(bmp.palette.end(), {level, level, std::uint8_t(entry % 4 == 0 ? 0xFB : random()), 0});
            }
        }
        writeBytes(dir.file("in.bmp"), bmp.build());
        ASSERT_EQ(runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("plain.gp32")}).status, 0);
        // White is the word 0xFFFF, or 0xFFFE where the alpha byte says so.
        ASSERT_EQ(runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("keyed.gp32"), "--key", "FFFFFF"}).status,
                  0);
        const Bytes plain = readBytes(dir.file("plain.gp32")), keyed = readBytes(dir.file("keyed.gp32"));
        ASSERT_EQ(keyed.size(), plain.size());
        std::size_t cleared = 0;
        for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
            const bool isKey = plain[i] == 0xFF && plain[i + 1] == 0xFF;
            cleared += isKey;
            ASSERT_EQ(keyed[i], isKey ? 0xFE : plain[i]) << "word " << i / 2;
            ASSERT_EQ(keyed[i + 1], plain[i + 1]) << "word " << i / 2;
        }
        EXPECT_GT(cleared, std::size_t(width) * height / 16);
    }
}
