// --reduce, --colors and --dither through the whole converter: their values,
// notes and place among the checks; -8 on a picture of too many colours,
// read back through its palette file; the exact outputs kept where colours
// fit; every orientation the upright result moved; and what diffusion may
// and may not change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/ReducedOutputs.h"
#include "support/ReferenceMoves.h"
#include "support/ReferenceNearest.h"
#include "support/ReferenceRunLength.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string loading8 = "Loading a 2x2 8bits (256 colors) picture...\nReading palette...\n";
const std::string palettizedNote = "Already palettized. Skip PALETTIZATION sequence!\n";
const std::string dashIgnored = "INFO : -- Flag ignor\xE9.\n";
const std::string reduceIdle = "INFO : --reduce sans -8 : ignor\xE9.\n";
const std::string colorsIdle = "INFO : --colors sans --reduce : ignor\xE9.\n";

std::string notACount(const std::string& value)
{
    return "ERREUR : '" + value + "' n'est pas un nombre de couleurs de 2 \xE0 256.\n";
}

std::string loadingOf(const Sight& sight, int depth)
{
    return "Loading a " + std::to_string(sight.width) + "x" + std::to_string(sight.height) + " " +
           std::to_string(depth) + "bits (0 colors) picture...\n";
}

// "@name" stands for that file in the test's folder.
std::vector<std::string> inFolder(const TempDir& dir, std::vector<std::string> arguments)
{
    for (std::string& argument : arguments)
        if (!argument.empty() && argument[0] == '@')
            argument = dir.file(argument.substr(1));
    return arguments;
}

RunResult run(const TempDir& dir, const std::vector<std::string>& arguments)
{
    return runConverterWith(inFolder(dir, arguments));
}

void writeSmallPalettized(const TempDir& dir)
{
    BitmapBuilder small;
    small.size(2, 2, 8).withPalette({0, 0, 255, 0, 255, 0}).withIndices({0, 1, 1, 0});
    writeBytes(dir.file("p8.bmp"), small.build());
}

// "Reduced to K colors (PSNR P dB).\n": K and P, or -1 and "" when the line
// is not there.
struct ReducedLine {
    int entries = -1;
    std::string decibels;
};
ReducedLine reducedLineOf(const std::string& output, const std::string& start = "Reduced to ")
{
    ReducedLine line;
    const std::size_t at = output.find(start);
    if (at == std::string::npos)
        return line;
    const std::size_t psnr = output.find(" (PSNR ", at);
    const std::size_t end = output.find(" dB).\n", psnr);
    if (psnr == std::string::npos || end == std::string::npos)
        return line;
    if (start == "Reduced to ")
        line.entries = std::stoi(output.substr(at + start.size()));
    line.decibels = output.substr(psnr + 7, end - psnr - 7);
    return line;
}

// The colours an index stream shows through its palette file.
std::vector<Rgba> shownThrough(const Bytes& indices, const std::vector<Gp32Color>& palette)
{
    std::vector<Rgba> shown;
    for (std::uint8_t index : indices)
        shown.push_back(shownBy(palette[index]));
    return shown;
}

// The largest difference, over 8 x 8 squares and channels, between the mean
// of the colours shown and the mean of the source's.
double worstSquare(const Sight& source, const std::vector<Rgba>& shown)
{
    double worst = 0;
    for (std::size_t top = 0; top + 8 <= source.height; top += 8)
        for (std::size_t left = 0; left + 8 <= source.width; left += 8) {
            double difference[3] = {0, 0, 0};
            for (std::size_t y = top; y < top + 8; ++y)
                for (std::size_t x = left; x < left + 8; ++x) {
                    const Rgba& s = source.at(x, y);
                    const Rgba& o = shown[y * source.width + x];
                    difference[0] += o.red - s.red;
                    difference[1] += o.green - s.green;
                    difference[2] += o.blue - s.blue;
                }
            for (double d : difference)
                worst = std::max(worst, std::abs(d) / 64);
        }
    return worst;
}

// Slow ramps, each channel its own: a plain cut to 5 bits bands them.
Sight slowGradient()
{
    Sight sight{256, 32, {}};
    for (std::size_t y = 0; y < sight.height; ++y)
        for (std::size_t x = 0; x < sight.width; ++x)
            sight.pixels.push_back(Rgba{std::uint8_t(200 - x / 5), std::uint8_t(100 + x / 8 + y / 16),
                                        std::uint8_t(40 + x / 4), 255});
    return sight;
}

}  // namespace

TEST(DriverReduceOptions, ColorCountsNotesAndTheirPlaceAmongTheChecks)
{
    TempDir dir;
    writeSmallPalettized(dir);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    const std::vector<std::string> indexed{"-i", "@p8.bmp", "-o", "@a.idx", "-8", "--reduce"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments = indexed;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const Case cases[] = {
        // Counts: digits only, 2 to 256.
        {"2", with({"--colors", "2"}), 0, loading8 + palettizedNote},
        {"256", with({"--colors", "256"}), 0, loading8 + palettizedNote},
        {"leading zeros", with({"--colors", "016"}), 0, loading8 + palettizedNote},
        {"after an equals sign", with({"--colors=16"}), 0, loading8 + palettizedNote},
        {"1", with({"--colors", "1"}), 1, notACount("1")},
        {"257", with({"--colors", "257"}), 1, notACount("257")},
        {"0", with({"--colors", "0"}), 1, notACount("0")},
        {"empty", with({"--colors", ""}), 1, notACount("")},
        {"empty after an equals sign", with({"--colors="}), 1, notACount("")},
        {"a sign", with({"--colors", "+16"}), 1, notACount("+16")},
        {"negative", with({"--colors", "-16"}), 1, notACount("-16")},
        {"a blank", with({"--colors", " 16"}), 1, notACount(" 16")},
        {"a letter after", with({"--colors", "16x"}), 1, notACount("16x")},
        {"hexadecimal", with({"--colors", "0x10"}), 1, notACount("0x10")},
        {"far too many digits", with({"--colors", "99999999999999999999999"}), 1, notACount("99999999999999999999999")},
        {"the last one counts", with({"--colors", "1", "--colors", "8"}), 0, loading8 + palettizedNote},
        {"standing last", with({"--colors"}), 1, "ERREUR : Flag --colors sans valeur.\n"},
        // Its place: after the C name and the key, before the same-file checks.
        {"after a bad key", with({"--colors", "1", "--key", "#FF00FF"}), 1,
         "ERREUR : '#FF00FF' n'est pas une couleur RRGGBB.\n"},
        {"after a bad C name", {"-i", "@p8.bmp", "-o", "@a.c", "-t", "1st", "--colors", "1"}, 1,
         colorsIdle + "ERREUR : '1st' n'est pas un nom de tableau C.\n"},
        {"before the same file", {"-i", "@p8.bmp", "-o", "@p8.bmp", "-8", "--reduce", "--colors", "1"}, 1,
         notACount("1")},
        {"even where it does nothing", {"-i", "@p8.bmp", "-o", "@a.gp32", "--colors", "300"}, 1,
         colorsIdle + notACount("300")},
        // Notes, after the four of the other options.
        {"--reduce without -8", {"-i", "@p8.bmp", "-o", "@a.gp32", "--reduce"}, 0, reduceIdle + loading8},
        {"--colors without --reduce", {"-i", "@p8.bmp", "-o", "@a.idx", "-8", "--colors", "16"}, 0,
         colorsIdle + loading8 + palettizedNote},
        {"--reduce and --colors without -8: one note", {"-i", "@p8.bmp", "-o", "@a.gp32", "--colors", "16", "--reduce"},
         0, reduceIdle + loading8},
        {"in order with the others",
         {"--colors", "16", "-i", "@p8.bmp", "-o", "@a.gp32", "-r", "-pgp32", "@a.pal", "--use-palette", "@x.pal"}, 0,
         "INFO : -r sans -8 : ignor\xE9.\nINFO : -pgp32 sans -8 : ignor\xE9.\nINFO : --use-palette sans -8 : ignor\xE9.\n" +
             colorsIdle + loading8},
        {"after -t with -8", {"-i", "@p8.bmp", "-o", "@a.idx", "-8", "-t", "pic", "--colors", "16"}, 0,
         "INFO : -t avec -8 : ignor\xE9.\n" + colorsIdle + loading8 + palettizedNote},
        {"silenced by --quiet", {"-i", "@p8.bmp", "-o", "@a.gp32", "--reduce", "--colors", "3", "--quiet"}, 0, ""},
        {"--dither takes no value", {"-i", "@p8.bmp", "-o", "@a.gp32", "--dither=1"}, 0, dashIgnored + loading8},
        {"names are lower case", {"-i", "@p8.bmp", "-o", "@a.gp32", "--Reduce", "--DITHER"}, 0,
         dashIgnored + dashIgnored + loading8},
        {"--reduce takes no value", {"-i", "@p8.bmp", "-o", "@a.idx", "-8", "--reduce=yes"}, 0,
         dashIgnored + loading8 + palettizedNote},
    };
    for (const Case& c : cases) {
        const RunResult result = run(dir, c.arguments);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.output, c.output) << c.what;
    }
}

// Where the colours fit in N entries, --reduce (and --dither with it) changes
// no byte of what -8 prints and writes.
TEST(DriverReduce, APictureWhoseColoursFitGivesExactlyItsExactOutputs)
{
    TempDir dir;
    // 200 GP32 colours, and 15 with transparent pixels: 16 entries.
    Sight few{20, 10, {}};
    for (std::size_t i = 0; i < 200; ++i)
        few.pixels.push_back(Rgba{std::uint8_t(i / 20 * 16), std::uint8_t(i % 20 * 8), 77, 255});
    Sight sprite{10, 6, {}};
    for (std::size_t i = 0; i < 60; ++i)
        sprite.pixels.push_back(Rgba{std::uint8_t(i % 15 * 16), 40, 200, std::uint8_t(i % 4 == 0 ? 0 : 255)});
    writeBytes(dir.file("few.bmp"), bitmapOf(few, false));
    writeBytes(dir.file("sprite.bmp"), bitmapOf(sprite, true));
    struct Pair {
        std::vector<std::string> exact;
        std::vector<std::string> reducing;  // added to the exact run's
    };
    const Pair pairs[] = {
        {{"-i", "@few.bmp", "-o", "@out", "-8"}, {"--reduce"}},
        {{"-i", "@few.bmp", "-o", "@out", "-8", "-r", "-pgp32", "@pal"}, {"--reduce", "--dither"}},
        {{"-i", "@few.bmp", "-o", "@out", "-8", "-fL", "-pgp32", "@pal"}, {"--reduce", "--colors", "200"}},
        {{"-i", "@few.bmp", "-o", "@out", "-8", "-fXY", "-pgp32", "@pal", "--key", "00A04D"}, {"--reduce"}},
        {{"-i", "@sprite.bmp", "-o", "@out", "-8", "-pgp32", "@pal"}, {"--reduce", "--colors", "16"}},
        {{"-i", "@sprite.bmp", "-o", "@out", "-8", "-r", "-fR", "-pgp32", "@pal"},
         {"--colors=16", "--dither", "--reduce"}},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.exact[1] + " " + pair.exact.back() + " " + pair.reducing.back());
        std::filesystem::remove(dir.file("pal"));
        const RunResult exact = run(dir, pair.exact);
        ASSERT_EQ(exact.status, 0) << exact.output;
        const Bytes exactOut = readBytes(dir.file("out"));
        const Bytes exactPalette = readBytes(dir.file("pal"));
        std::vector<std::string> reducing = pair.exact;
        reducing.insert(reducing.end(), pair.reducing.begin(), pair.reducing.end());
        const RunResult reduced = run(dir, reducing);
        EXPECT_EQ(reduced.status, 0);
        EXPECT_EQ(reduced.output, exact.output);
        EXPECT_EQ(readBytes(dir.file("out")), exactOut);
        EXPECT_EQ(readBytes(dir.file("pal")), exactPalette);
    }
    // One entry fewer than the sprite needs: reduced.
    const RunResult fewer = run(dir, {"-i", "@sprite.bmp", "-o", "@out", "-8", "--reduce", "--colors", "15"});
    EXPECT_EQ(fewer.status, 0);
    EXPECT_EQ(reducedLineOf(fewer.output).entries, 15) << fewer.output;
}

// Read back through the palette file: no more entries than asked for, every
// index below the entries used, entry 0 the transparent pixels' alone, and
// the printed PSNR the one the outputs give.
TEST(DriverReduce, IndicesStayWithinTheEntriesUsedAndThePrintedPsnrIsTheOutputs)
{
    TempDir dir;
    const Sight opaque = manyColours(40, 24);
    const Sight translucent = manyColours(40, 24, true);
    // Magenta here and there, for the key.
    Sight keyed = opaque;
    for (std::size_t i = 0; i < keyed.pixels.size(); i += 7)
        keyed.pixels[i] = Rgba{255, 0, 255, 255};
    writeBytes(dir.file("opaque.bmp"), bitmapOf(opaque, false));
    writeBytes(dir.file("alpha.bmp"), bitmapOf(translucent, true));
    writeBytes(dir.file("keyed.bmp"), bitmapOf(keyed, false));
    struct Source {
        const char* file;
        const Sight* sight;
        int depth;
        std::vector<std::string> more;
        bool transparent;
    };
    const Source sources[] = {
        {"@opaque.bmp", &opaque, 24, {}, false},
        {"@alpha.bmp", &translucent, 32, {}, true},
        {"@keyed.bmp", &keyed, 24, {"--key", "F800F8"}, true},
    };
    for (const Source& source : sources)
        for (const int colors : {2, 3, 16, 255, 256})
            for (const bool dither : {false, true}) {
                SCOPED_TRACE(std::string(source.file) + " " + std::to_string(colors) + (dither ? " dithered" : ""));
                std::vector<std::string> arguments{"-i", source.file, "-o", "@out.idx", "-8", "--reduce", "--colors",
                                                   std::to_string(colors), "-pgp32", "@out.pal"};
                arguments.insert(arguments.end(), source.more.begin(), source.more.end());
                if (dither)
                    arguments.push_back("--dither");
                const RunResult result = run(dir, arguments);
                ASSERT_EQ(result.status, 0) << result.output;
                const ReducedLine line = reducedLineOf(result.output);
                EXPECT_EQ(result.output, loadingOf(*source.sight, source.depth) + "Reduced to " +
                                             std::to_string(line.entries) + " colors (PSNR " + line.decibels +
                                             " dB).\nSaving GP32 palette file '" + dir.file("out.pal") + "'...\n");
                ASSERT_GE(line.entries, 2);
                ASSERT_LE(line.entries, colors);
                const Bytes indices = readBytes(dir.file("out.idx"));
                const std::vector<Gp32Color> palette = paletteWordsOf(readBytes(dir.file("out.pal")));
                ASSERT_EQ(indices.size(), source.sight->pixels.size());
                ASSERT_EQ(palette.size(), 256u);
                for (std::size_t e = std::size_t(line.entries); e < 256; ++e)
                    EXPECT_EQ(palette[e], 0) << "entry " << e;
                std::vector<bool> counted = opaquePixels(*source.sight);
                if (source.more.size() == 2)
                    for (std::size_t i = 0; i < counted.size(); i += 7)
                        counted[i] = false;
                if (source.transparent) {
                    EXPECT_EQ(palette[0], 0);
                }
                for (std::size_t i = 0; i < indices.size(); ++i) {
                    ASSERT_LT(int(indices[i]), line.entries) << "pixel " << i;
                    if (source.transparent) {
                        ASSERT_EQ(indices[i] == 0, !counted[i]) << "pixel " << i;
                    }
                }
                EXPECT_EQ(line.decibels, psnrText(*source.sight, shownThrough(indices, palette), counted));
            }
}

// The output of each -f is the output without -f (the upright picture) moved
// as -f moves the stored rows, bottom row first: the diffusion and the
// choice of entries never see the order of the output.
TEST(DriverReduce, EveryOrientationIsTheUprightResultMoved)
{
    TempDir dir;
    const Sight sight = manyColours(23, 17, true);
    writeBytes(dir.file("in.bmp"), bitmapOf(sight, true));
    // The palette file the mapping takes: 40 of the picture's colours and
    // some it lacks.
    Bytes shared(512, 0);
    for (std::size_t e = 1; e < 40; ++e) {
        const Rgba& p = sight.pixels[e * 9];
        const Gp32Color word = Gp32Color((p.red >> 3) << 11 | (p.green >> 3) << 6 | (p.blue >> 3) << 1);
        shared[2 * e] = std::uint8_t(word);
        shared[2 * e + 1] = std::uint8_t(word >> 8);
    }
    writeBytes(dir.file("shared.pgp32"), shared);
    struct Kind {
        const char* what;
        std::vector<std::string> arguments;
        int valueBytes;  // 1: index bytes, 2: raw words, 0: C source values
    };
    const Kind kinds[] = {
        {"-8 --reduce", {"-o", "@out", "-8", "--reduce", "--colors", "20"}, 1},
        {"--use-palette --reduce", {"-o", "@out", "-8", "--reduce", "--use-palette", "@shared.pgp32"}, 1},
        {"raw", {"-o", "@out"}, 2},
        {"C source", {"-o", "@out", "-t", "picture"}, 0},
    };
    for (const Kind& kind : kinds)
        for (const bool dither : {false, true}) {
            auto convert = [&](const std::vector<std::string>& more) {
                std::vector<std::string> arguments{"-i", "@in.bmp", "--quiet"};
                arguments.insert(arguments.end(), kind.arguments.begin(), kind.arguments.end());
                arguments.insert(arguments.end(), more.begin(), more.end());
                if (dither)
                    arguments.push_back("--dither");
                const RunResult result = run(dir, arguments);
                EXPECT_EQ(result.status, 0) << kind.what << " " << result.output;
            };
            auto output = [&](std::size_t width, std::size_t height) {
                if (kind.valueBytes == 2)
                    return gridOf(wordsOf(readBytes(dir.file("out"))), width, height);
                if (kind.valueBytes == 0)
                    return gridOf(cSourceValuesOf(textOf(dir.file("out"))), width, height);
                return gridOf(readBytes(dir.file("out")), width, height);
            };
            convert({});
            const PixelGrid upright = output(sight.width, sight.height);
            for (const std::string letters : {"XY", "X", "L", "", "RRY", "LX"}) {
                SCOPED_TRACE(std::string(kind.what) + (dither ? " --dither" : "") + " -f" + letters);
                convert({"-f" + letters});
                const PixelGrid expected = movedThrough(moved(upright, 'Y'), letters);
                EXPECT_EQ(output(expected.width, expected.height), expected);
                if (kind.valueBytes == 1 && letters == "L") {
                    // The run-length stream of the same indices, packets
                    // running on across rows.
                    const Bytes plain = readBytes(dir.file("out"));
                    convert({"-f" + letters, "-r"});
                    EXPECT_EQ(readBytes(dir.file("out")), encodeRunLengthByteByByte(plain));
                }
            }
        }
}

// A 24-bit gradient: with --dither the raw words and the C source keep the
// source's local average, where a plain cut to 5 bits (or 5-6-5) bands it.
TEST(DriverDither, AGradientKeepsItsLocalAverageWhereThePlainCutBands)
{
    TempDir dir;
    const Sight gradient = slowGradient();
    writeBytes(dir.file("in.bmp"), bitmapOf(gradient, false));
    auto shownRaw = [&] {
        std::vector<Rgba> shown;
        for (std::uint16_t word : wordsOf(readBytes(dir.file("out.gp32"))))
            shown.push_back(shownBy(word));
        return shown;
    };
    auto shownC = [&] {
        std::vector<Rgba> shown;
        for (std::uint16_t value : cSourceValuesOf(textOf(dir.file("out.c"))))
            shown.push_back(shownBy565(value));
        return shown;
    };
    ASSERT_EQ(run(dir, {"-i", "@in.bmp", "-o", "@out.gp32", "--quiet"}).status, 0);
    const double plainRaw = worstSquare(gradient, shownRaw());
    ASSERT_EQ(run(dir, {"-i", "@in.bmp", "-o", "@out.gp32", "--quiet", "--dither"}).status, 0);
    const std::vector<Rgba> dithered = shownRaw();
    ASSERT_EQ(dithered.size(), gradient.pixels.size());
    const double ditheredRaw = worstSquare(gradient, dithered);
    ASSERT_EQ(run(dir, {"-i", "@in.bmp", "-o", "@out.c", "-t", "pic", "--quiet"}).status, 0);
    const double plainC = worstSquare(gradient, shownC());
    ASSERT_EQ(run(dir, {"-i", "@in.bmp", "-o", "@out.c", "-t", "pic", "--quiet", "--dither"}).status, 0);
    const double ditheredC = worstSquare(gradient, shownC());
    EXPECT_GT(plainRaw, 3.0);
    EXPECT_LT(ditheredRaw, 1.0);
    EXPECT_GT(plainC, 3.0);
    EXPECT_LT(ditheredC, 1.0);
    // Every word is one of the two levels around its pixel's own channel:
    // diffusion moves a channel by one level at most.
    for (std::size_t i = 0; i < dithered.size(); ++i) {
        const Rgba& s = gradient.pixels[i];
        const Rgba& o = dithered[i];
        for (const auto& [source, shown] : {std::pair<int, int>{s.red, o.red}, {s.green, o.green}, {s.blue, o.blue}})
            ASSERT_LE(std::abs(source - shown), 8) << "pixel " << i;
    }
}

// Nothing to diffuse where no precision is lost: a palettized source's raw
// words and C source, a picture of widened GP32 colours, and -8 without
// --reduce are written byte for byte as without --dither.
TEST(DriverDither, WhereNothingIsLostNothingChanges)
{
    TempDir dir;
    BitmapBuilder palettized;
    palettized.size(5, 3, 8).withPalette({13, 200, 77, 250, 3, 129, 64, 64, 64}).withIndices(
        {0, 1, 2, 1, 0, 2, 2, 1, 0, 0, 1, 1, 2, 2, 0});
    writeBytes(dir.file("p8.bmp"), palettized.build());
    Sight levels{9, 4, {}};
    for (std::size_t i = 0; i < 36; ++i) {
        const unsigned r = i % 32, g = (i * 7) % 32, b = (i * 13) % 32;
        levels.pixels.push_back(Rgba{widenChannel5(r), widenChannel5(g), widenChannel5(b), 255});
    }
    writeBytes(dir.file("levels.bmp"), bitmapOf(levels, false));
    writeBytes(dir.file("many.bmp"), bitmapOf(manyColours(30, 20), false));
    const std::vector<std::vector<std::string>> runs = {
        {"-i", "@p8.bmp", "-o", "@out"},
        {"-i", "@p8.bmp", "-o", "@out", "-fL"},
        {"-i", "@p8.bmp", "-o", "@out", "-t", "pic"},
        {"-i", "@levels.bmp", "-o", "@out", "-fXR"},
        {"-i", "@levels.bmp", "-o", "@out", "-8", "--reduce"},
        {"-i", "@many.bmp", "-o", "@out", "-8", "-pgp32", "@pal"},  // refused alike
        {"-i", "@p8.bmp", "-o", "@out", "-8", "--reduce", "-pgp32", "@pal"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        SCOPED_TRACE(arguments[1] + " " + arguments.back());
        std::filesystem::remove(dir.file("out"));
        const RunResult plain = run(dir, arguments);
        const Bytes plainOut = readBytes(dir.file("out"));
        std::vector<std::string> dithering = arguments;
        dithering.push_back("--dither");
        const RunResult dithered = run(dir, dithering);
        EXPECT_EQ(dithered.status, plain.status);
        EXPECT_EQ(dithered.output, plain.output);
        EXPECT_EQ(readBytes(dir.file("out")), plainOut);
    }
}

// The flag bit is never diffused: it is the pixel's own alpha, or clear on
// the key's colour, decided on the pixel's own colour; such a pixel keeps
// its plain word.
TEST(DriverDither, AlphaAndTheKeyAreNeverDiffused)
{
    TempDir dir;
    const Sight translucent = manyColours(40, 24, true);
    Sight keyed = slowGradient();
    for (std::size_t i = 0; i < keyed.pixels.size(); i += 5)
        keyed.pixels[i] = Rgba{250, 5, 252, 255};  // the key's GP32 colour
    writeBytes(dir.file("alpha.bmp"), bitmapOf(translucent, true));
    writeBytes(dir.file("keyed.bmp"), bitmapOf(keyed, false));
    for (const std::string source : {"@alpha.bmp", "@keyed.bmp"}) {
        SCOPED_TRACE(source);
        ASSERT_EQ(run(dir, {"-i", source, "-o", "@plain.gp32", "--key", "FF00FF", "--quiet"}).status, 0);
        ASSERT_EQ(run(dir, {"-i", source, "-o", "@dithered.gp32", "--key", "FF00FF", "--quiet", "--dither"}).status, 0);
        const std::vector<std::uint16_t> plain = wordsOf(readBytes(dir.file("plain.gp32")));
        const std::vector<std::uint16_t> dithered = wordsOf(readBytes(dir.file("dithered.gp32")));
        ASSERT_EQ(plain.size(), dithered.size());
        std::size_t cleared = 0, changed = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_EQ(plain[i] & 1, dithered[i] & 1) << "pixel " << i;
            if ((plain[i] & 1) == 0) {
                ASSERT_EQ(dithered[i], plain[i]) << "pixel " << i;
                ++cleared;
            }
            changed += plain[i] != dithered[i] ? 1 : 0;
        }
        EXPECT_GT(cleared, plain.size() / 6);
        EXPECT_GT(changed, plain.size() / 6);
    }
}

// --use-palette with --reduce: a colour an entry holds keeps the entry the
// palette's rule gives it, any other takes the nearest entry from 1; the
// PSNR line comes only when a colour was approximated.
TEST(DriverReduceUsePalette, ColoursNoEntryHoldsTakeTheNearestOpaqueEntry)
{
    TempDir dir;
    // Entry 0 black (the transparent entry, which holds black too), then
    // red, green, blue, red again, and a grey.
    const std::vector<Gp32Color> entries = {0x0000, 0xF800, 0x07C0, 0x003E, 0xF800, 0x8420};
    Bytes file(512, 0);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        file[2 * e] = std::uint8_t(entries[e]);
        file[2 * e + 1] = std::uint8_t(entries[e] >> 8);
    }
    writeBytes(dir.file("shared.pgp32"), file);
    const std::vector<Gp32Color> palette = paletteWordsOf(file);
    Sight sight{4, 3, {}};
    sight.pixels = {
        {255, 0, 0, 255},   {250, 6, 4, 255},   {0, 0, 0, 255},     {0, 0, 0, 0},      // held, held, entry 0 only, transparent
        {200, 30, 30, 255}, {20, 20, 24, 255},  {130, 140, 120, 255}, {9, 250, 70, 255},  // none held
        {0, 0, 255, 255},   {40, 40, 230, 255}, {255, 255, 255, 255}, {1, 2, 3, 255},
    };
    writeBytes(dir.file("in.bmp"), bitmapOf(sight, true));
    std::vector<std::uint8_t> expected;
    for (const Rgba& p : sight.pixels) {
        if (p.alpha <= 128) {
            expected.push_back(0);
            continue;
        }
        const Gp32Color word = Gp32Color((p.red >> 3) << 11 | (p.green >> 3) << 6 | (p.blue >> 3) << 1);
        int held = -1;
        for (std::size_t e = 1; e < 256 && held < 0; ++e)
            if (palette[e] == word)
                held = int(e);
        if (held < 0 && palette[0] == word)
            held = 0;
        expected.push_back(std::uint8_t(held >= 0 ? held : nearestByHand(palette.data(), 1, 256, p.red, p.green, p.blue)));
    }
    const RunResult result = run(dir, {"-i", "@in.bmp", "-o", "@out.idx", "-8", "--use-palette", "@shared.pgp32",
                                       "--reduce", "-pgp32", "@out.pal"});
    ASSERT_EQ(result.status, 0) << result.output;
    const Bytes indices = readBytes(dir.file("out.idx"));
    EXPECT_EQ(indices, expected);
    EXPECT_EQ(readBytes(dir.file("out.pal")), file);
    const std::string psnr = psnrText(sight, shownThrough(indices, palette), opaquePixels(sight));
    EXPECT_EQ(result.output, "Loading a 4x3 32bits (0 colors) picture...\nMapped onto palette '" +
                                 dir.file("shared.pgp32") + "' (PSNR " + psnr + " dB).\nSaving GP32 palette file '" +
                                 dir.file("out.pal") + "'...\n");

    // Dithered: the opaque pixels on entries from 1, the transparent on 0.
    ASSERT_EQ(run(dir, {"-i", "@in.bmp", "-o", "@out.idx", "-8", "--use-palette", "@shared.pgp32", "--reduce",
                        "--dither", "--quiet"})
                  .status,
              0);
    const Bytes dithered = readBytes(dir.file("out.idx"));
    ASSERT_EQ(dithered.size(), sight.pixels.size());
    for (std::size_t i = 0; i < dithered.size(); ++i) {
        EXPECT_LT(int(dithered[i]), 256);
        EXPECT_EQ(dithered[i] == 0, sight.pixels[i].alpha <= 128) << "pixel " << i;
    }

    // Every colour held: the exact mapping's bytes and words.
    const Sight held{3, 1, {{255, 0, 0, 255}, {0, 0, 0, 255}, shownBy(0x8420 | 1)}};
    writeBytes(dir.file("held.bmp"), bitmapOf(held, false));
    const std::vector<std::string> exactRun{"-i", "@held.bmp", "-o", "@out.idx", "-8", "--use-palette", "@shared.pgp32"};
    const RunResult exact = run(dir, exactRun);
    const Bytes exactIndices = readBytes(dir.file("out.idx"));
    std::vector<std::string> reducing = exactRun;
    reducing.insert(reducing.end(), {"--reduce", "--dither"});
    const RunResult reduced = run(dir, reducing);
    EXPECT_EQ(reduced.status, 0);
    EXPECT_EQ(reduced.output, exact.output);
    EXPECT_EQ(readBytes(dir.file("out.idx")), exactIndices);
    EXPECT_EQ(exact.output, "Loading a 3x1 24bits (0 colors) picture...\nMapped onto palette '" +
                                dir.file("shared.pgp32") + "'.\n");
}

// A palette of one entry has only entry 0 to come nearest; a palette of
// none has nothing, and a colour it lacks is refused as without --reduce.
TEST(DriverReduceUsePalette, EntryZeroOnlyWhenItIsTheOnlyOne)
{
    TempDir dir;
    BitmapBuilder one;
    one.size(1, 1, 8).withPalette({0, 0, 255}).withIndices({0});
    one.colorsUsed = 1;
    writeBytes(dir.file("one.bmp"), one.build());
    BitmapBuilder none = one;
    none.colorsUsed = 0xFFFFFFFF;  // a negative count: no entry at all
    writeBytes(dir.file("none.bmp"), none.build());
    Sight sight{2, 1, {{255, 0, 0, 255}, {10, 200, 30, 255}}};
    writeBytes(dir.file("in.bmp"), bitmapOf(sight, false));
    const RunResult onto = run(dir, {"-i", "@in.bmp", "-o", "@out.idx", "-8", "--reduce", "--use-palette", "@one.bmp"});
    EXPECT_EQ(onto.status, 0) << onto.output;
    EXPECT_EQ(readBytes(dir.file("out.idx")), (Bytes{0, 0}));
    EXPECT_NE(onto.output.find("' (PSNR "), std::string::npos) << onto.output;
    std::filesystem::remove(dir.file("out.idx"));
    const RunResult nothing =
        run(dir, {"-i", "@in.bmp", "-o", "@out.idx", "-8", "--reduce", "--use-palette", "@none.bmp", "--quiet"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.output, "ERREUR : '" + dir.file("in.bmp") + "' : la couleur FF0000 (x 0, y 0) n'est pas dans "
                              "la palette '" + dir.file("none.bmp") + "'.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.idx")));
}
