// gp32pal --reduce and --colors: the exact palette kept while the colours
// fit, one reduced over all the sources otherwise, weighted by their
// pixels, with the PSNR of every source mapped onto it as gp32conv
// --use-palette --reduce maps it; the counts' checks and note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/PaletteBuilderSupport.h"
#include "support/ReducedOutputs.h"
#include "support/ReferenceNearest.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A sight with its pixels joined below another's: one picture of both.
Sight stacked(const Sight& top, const Sight& bottom)
{
    // Joining the pixel vectors works because rows lie one after another from the top, so the
    // bottom picture's first row lands right below the top's last. Both sights must have the same
    // width: the top's is kept and not checked, and a different one would shift the rows.
    Sight both = top;
    both.height += bottom.height;
    both.pixels.insert(both.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
    return both;
}

// The entry --use-palette --reduce gives an opaque colour: the lowest from
// 1 that holds its GP32 colour, else entry 0 if it does, else the nearest
// from 1.
int entryFor(const std::vector<Gp32Color>& palette, const Rgba& p)
{
    // The low three bits of each channel are dropped and the flag bit stays clear, so opaque
    // magenta (255, 0, 255) becomes 31 << 11 | 31 << 1, or 0xF83E, and (248, 0, 248) gives the
    // same word.
    const Gp32Color word = Gp32Color((p.red >> 3) << 11 | (p.green >> 3) << 6 | (p.blue >> 3) << 1);
    for (std::size_t e = 1; e < palette.size(); ++e)
        if (palette[e] == word)
            return int(e);
    // Reached when no later entry holds the word. An opaque black pixel, word 0, thus takes entry
    // 0 rather than its nearest neighbour.
    if (palette[0] == word)
        return 0;
    // The search gets the full 8-bit channels, not the truncated word, so two pixels of one GP32
    // colour may still get different entries. With fewer than two entries it returns -1, which
    // callers here would turn into a huge index.
    return nearestByHand(palette.data(), 1, int(palette.size()), p.red, p.green, p.blue);
}

}  // namespace

// Two colours and entry 0 make three, so --colors 3 is the tightest limit that still fits and
// --reduce must change nothing, neither the printed line nor the file.
TEST(PaletteBuilderReduce, ColoursThatFitKeepTheExactPalette)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 1, 8).withPalette({255, 0, 255, 0, 0, 255}).withIndices({0, 1});
    writeBytes(dir.file("in.bmp"), bmp.build());
    const RunResult exact = runPaletteBuilderWith({"-o", dir.file("exact.pal"), dir.file("in.bmp")});
    const RunResult reduced =
        runPaletteBuilderWith({"--reduce", "-o", dir.file("reduced.pal"), "--colors", "3", dir.file("in.bmp")});
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(reduced.status, 0);
    // Compared from "Palette" on, since the loading lines come first. The missing "(reduced, PSNR
    // ...)" part shows that the exact palette was kept.
    EXPECT_EQ(reduced.output.substr(reduced.output.find("Palette")),
              "Palette: 3 colors.\nSaving GP32 palette file '" + dir.file("reduced.pal") + "'...\n");
    EXPECT_EQ(readBytes(dir.file("reduced.pal")), readBytes(dir.file("exact.pal")));
}

// Over two sources, reduced as one picture of both would be, and the PSNR
// printed is that of every opaque pixel of both mapped onto the result.
TEST(PaletteBuilderReduce, ReducedOverAllSourcesWeightedByTheirPixels)
{
    TempDir dir;
    const Sight first = manyColours(48, 20);
    // This source carries alpha, so part of its pixels are transparent and must count neither in
    // the reduction nor in the PSNR. Turning its green ramp over gives it colours unlike the first
    // source's.
    Sight second = manyColours(48, 12, true);
    for (Rgba& p : second.pixels)
        p.green = std::uint8_t(255 - p.green);
    writeBytes(dir.file("first.bmp"), bitmapOf(first, false));
    writeBytes(dir.file("second.bmp"), bitmapOf(second, true));
    writeBytes(dir.file("both.bmp"), bitmapOf(stacked(first, second), true));
    // 2 and 256 are the ends of the accepted range: one colour beside entry 0, and a full palette
    // file.
    for (const int colors : {2, 16, 256}) {
        SCOPED_TRACE(colors);
        const std::string count = std::to_string(colors);
        const RunResult apart = runPaletteBuilderWith(
            {"--quiet", "--reduce", "--colors", count, "-o", dir.file("apart.pal"), dir.file("first.bmp"), dir.file("second.bmp")});
        const RunResult together =
            runPaletteBuilderWith({"--reduce", "--colors=" + count, "-o", dir.file("both.pal"), dir.file("both.bmp")});
        ASSERT_EQ(apart.status, 0) << apart.output;
        ASSERT_EQ(together.status, 0) << together.output;
        EXPECT_EQ(apart.output, "");
        const Bytes file = readBytes(dir.file("apart.pal"));
        // Equal files show that the 960 pixels of the first source and the 576 of the second are
        // pooled with their transparent ones left out. The two runs also cover both spellings,
        // "--colors N" and "--colors=N".
        EXPECT_EQ(file, readBytes(dir.file("both.pal")));

        std::vector<Gp32Color> palette = paletteWordsOf(file);
        ASSERT_EQ(palette.size(), 256u);
        const std::size_t at = together.output.find("Palette: ");
        ASSERT_NE(at, std::string::npos) << together.output;
        // The nine characters of "Palette: " are skipped and stoi stops at the space after the
        // number. The count may be below the limit asked for, hence a range and not an equality.
        const int entries = std::stoi(together.output.substr(at + 9));
        EXPECT_GE(entries, 2);
        EXPECT_LE(entries, colors);
        EXPECT_EQ(palette[0], 0);
        for (std::size_t e = std::size_t(entries); e < 256; ++e)
            EXPECT_EQ(palette[e], 0) << "entry " << e;
        // The zero words that pad the file must go before mapping. Otherwise entryFor could pick
        // one as an extra black entry, for instance for a dark pixel (8, 0, 0) whose nearest real
        // entry is farther away, and the PSNR would come out too high.
        palette.resize(std::size_t(entries));
        const Sight both = stacked(first, second);
        std::vector<Rgba> shown;
        // Transparent pixels get a filler colour so that `shown` keeps the indices of
        // `both.pixels`. psnrText skips them, as opaquePixels uses the same limit of 128.
        for (const Rgba& p : both.pixels)
            shown.push_back(p.alpha > 128 ? shownBy(palette[std::size_t(entryFor(palette, p))]) : Rgba{});
        EXPECT_EQ(together.output.substr(at), "Palette: " + std::to_string(entries) + " colors (reduced, PSNR " +
                                                  psnrText(both, shown, opaquePixels(both)) +
                                                  " dB).\nSaving GP32 palette file '" + dir.file("both.pal") + "'...\n");
    }
}

TEST(PaletteBuilderReduce, CountsAreCheckedAfterTheKeyAndNotedWithoutReduce)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(2, 1, 8).withPalette({255, 0, 255, 0, 0, 255}).withIndices({0, 1});
    writeBytes(dir.file("in.bmp"), bmp.build());
    const std::string in = dir.file("in.bmp"), pal = dir.file("p.pal");
    const std::string loading = "Loading a 2x1 8bits (256 colors) picture...\nReading palette...\n";
    const std::string colorsIdle = "INFO : --colors sans --reduce : ignor\xE9.\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    // The cases pin the order of the checks by giving two errors at once: a bad key is reported
    // before a bad count, and a bad count before a target that is also the source. A missing
    // target comes before even the note on an idle --colors, while that note comes before the
    // key's error. 1 and 257 lie just outside the range, and "--reduce=1" and "--Colors=4" are
    // noted as unknown options.
    const Case cases[] = {
        {{in, "-o", pal, "--reduce", "--colors", "1"}, 1,
         "ERREUR : '1' n'est pas un nombre de couleurs de 2 \xE0 256.\n"},
        {{in, "-o", pal, "--reduce", "--colors", "257"}, 1,
         "ERREUR : '257' n'est pas un nombre de couleurs de 2 \xE0 256.\n"},
        {{in, "-o", pal, "--reduce", "--colors", "x", "--key", "bad"}, 1,
         "ERREUR : 'bad' n'est pas une couleur RRGGBB.\n"},
        {{in, "-o", in, "--reduce", "--colors", "x"}, 1, "ERREUR : 'x' n'est pas un nombre de couleurs de 2 \xE0 256.\n"},
        {{in, "-o", pal, "--colors"}, 1, "ERREUR : Flag --colors sans valeur.\n"},
        {{in, "--colors", "4", "--key", "bad"}, 1, "ERREUR : Fichier Cible non sp\xE9" "cifi\xE9."},
        {{in, "-o", pal, "--colors", "4", "--key", "bad"}, 1,
         colorsIdle + "ERREUR : 'bad' n'est pas une couleur RRGGBB.\n"},
        {{in, "-o", pal, "--colors", "4"}, 0,
         colorsIdle + loading + "Palette: 3 colors.\nSaving GP32 palette file '" + pal + "'...\n"},
        {{in, "-o", pal, "--colors", "4", "--quiet"}, 0, ""},
        {{in, "-o", pal, "--reduce=1", "--Colors=4"}, 0,
         "INFO : -- Flag ignor\xE9.\nINFO : -- Flag ignor\xE9.\n" + loading + "Palette: 3 colors.\nSaving GP32 palette file '" +
             pal + "'...\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = runPaletteBuilderWith(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.back();
        EXPECT_EQ(result.output, c.output) << c.arguments.back();
    }
}
