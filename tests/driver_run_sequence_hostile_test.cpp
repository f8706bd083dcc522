// Hostile and damaged source files through the whole program: what it says,
// its exit status, and which files it leaves, for every kind of output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string paletteNote = "Reading palette...\n";
const std::string alreadyPalettized = "Already palettized. Skip PALETTIZATION sequence!\n";

// A header with the given fields and no pixel data behind it.
Bytes header(std::int32_t width, std::int32_t height, std::uint16_t depth)
{
    BitmapBuilder bmp;
    bmp.size(width, height, depth);
    return bmp.build();
}

Bytes resized(Bytes bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

Bytes repeated(const Bytes& unit, std::size_t count)
{
    Bytes bytes(unit.size() * count);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = unit[i % unit.size()];
    return bytes;
}

// The ways of asking for output; each must leave nothing behind when the
// source is refused. `@` stands for the palette file's path.
struct OutputRequest {
    const char* name;
    std::vector<std::string> options;
};

const OutputRequest everyOutput[] = {
    {"raw", {}},
    {"C source", {"-t", "picture"}},
    {"index", {"-8"}},
    {"run-length index and palette", {"-8", "-r", "-pgp32", "@"}},
};

std::vector<std::string> argumentsFor(const TempDir& dir, const OutputRequest& request)
{
    std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out")};
    for (const std::string& option : request.options)
        arguments.push_back(option == "@" ? dir.file("out.pal") : option);
    return arguments;
}

// Every output asked for from the source in.bmp of `dir`: each run fails
// with exactly `output` and leaves no file.
void expectEveryOutputRefused(const TempDir& dir, const std::string& what, const std::string& output)
{
    for (const OutputRequest& request : everyOutput) {
        const std::string asked = what + ", " + request.name;
        const RunResult run = runConverterWith(argumentsFor(dir, request));
        EXPECT_EQ(run.status, 1) << asked;
        EXPECT_EQ(run.output, output) << asked;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << asked;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.pal"))) << asked;
    }
}

}  // namespace

namespace {

Bytes withField(Bytes bytes, std::size_t at, std::uint32_t value)
{
    BitmapBuilder::put32(bytes, at, value);
    return bytes;
}

Bytes compressed(std::int32_t width, std::int32_t height, std::uint16_t depth, std::uint32_t compression)
{
    BitmapBuilder bmp;
    bmp.size(width, height, depth);
    bmp.compression = compression;
    bmp.pixels.assign(bmp.rowBytes() * std::size_t(height < 0 ? -std::int64_t(height) : height), 0);
    return bmp.build();
}

const std::string cutShort = "est tronqu\xE9 : les pixels s'arr\xEAtent avant la fin de l'image.\n";

}  // namespace

TEST(HostileSource, RefusedFilesFailWithTheirReasonAndLeaveNoFile)
{
    TempDir dir;
    const std::string source = dir.file("in.bmp");
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                       0, 0, 0, 16, 0, 0, 0, 16, 8, 2, 0, 0, 0};
    Bytes damagedSignature = compressed(2, 2, 24, 0);
    damagedSignature[1] = 'N';
    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;  // after "ERREUR : 'source' "
    };
    const Case cases[] = {
        {"a PNG cut after its header", png, cutPng},
        {"empty file", {}, "est trop court pour \xEAtre un bitmap.\n"},
        {"53 bytes", resized(compressed(1, 1, 24, 0), 53), "est trop court pour \xEAtre un bitmap.\n"},
        {"damaged signature", damagedSignature, "n'est pas un bitmap.\n"},
        {"54 zero bytes", Bytes(54, 0), "n'est pas un bitmap.\n"},
        {"OS/2 header of 12 bytes", withField(compressed(2, 2, 24, 0), 14, 12),
         ": en-t\xEAte de 12 octets non pris en charge.\n"},
        {"header size 39", withField(compressed(2, 2, 24, 0), 14, 39), ": en-t\xEAte de 39 octets non pris en charge.\n"},
        {"depth 0", header(300, 200, 0), ": profondeur de 0 bits non prise en charge.\n"},
        {"depth 7", header(2, 2, 7), ": profondeur de 7 bits non prise en charge.\n"},
        {"depth 48", header(2, 2, 48), ": profondeur de 48 bits non prise en charge.\n"},
        {"depth 65535", header(1 << 30, 1 << 21, 65535), ": profondeur de 65535 bits non prise en charge.\n"},
        {"run-length 8 at 24 bits", compressed(2, 2, 24, 1), ": compression 1 non prise en charge.\n"},
        {"run-length 4 at 8 bits", compressed(2, 2, 8, 2), ": compression 2 non prise en charge.\n"},
        {"run-length 8 at 4 bits", compressed(2, 2, 4, 1), ": compression 1 non prise en charge.\n"},
        {"bit fields at 8 bits", compressed(2, 2, 8, 3), ": compression 3 non prise en charge.\n"},
        {"bit fields at 24 bits", compressed(2, 2, 24, 3), ": compression 3 non prise en charge.\n"},
        {"JPEG inside", compressed(2, 2, 24, 4), ": compression 4 non prise en charge.\n"},
        {"PNG inside", compressed(2, 2, 32, 5), ": compression 5 non prise en charge.\n"},
        {"alpha bit fields at 24 bits", compressed(2, 2, 24, 6), ": compression 6 non prise en charge.\n"},
        {"compression 0xFFFFFFFF", compressed(2, 2, 32, 0xFFFFFFFF), ": compression 4294967295 non prise en charge.\n"},
        {"negative width", header(-3, 2, 24), ": dimensions -3x2 non prises en charge.\n"},
        {"most negative height", header(3, INT32_MIN, 8), ": dimensions 3x-2147483648 non prises en charge.\n"},
        {"run-length 8 stored top row first", compressed(2, -2, 8, 1), ": dimensions 2x-2 non prises en charge.\n"},
        {"run-length 4 stored top row first", compressed(2, -2, 4, 2), ": dimensions 2x-2 non prises en charge.\n"},
        {"100 bytes claiming 60000 x 60000 x 32 bits", resized(header(60000, 60000, 32), 100),
         ": image trop grande (60000x60000).\n"},
        // 2^32 pixels: a 32-bit product would wrap to 0.
        {"pixel count wraps in 32 bits", header(65536, 65536, 8), ": image trop grande (65536x65536).\n"},
        {"top-down, too large", header(65536, -65536, 8), ": image trop grande (65536x65536).\n"},
        {"a side of 2^20 + 1", header((1 << 20) + 1, 1, 8), ": image trop grande (1048577x1).\n"},
        // 2,147,488,280 bytes of 32-bit pixels: just over 2^31 - 1.
        {"32 bits just over 2 GiB", header(23171, 23170, 32), ": image trop grande (23171x23170).\n"},
        {"no columns and 2^31 - 1 rows", header(0, INT32_MAX, 24), ": image trop grande (0x2147483647).\n"},
        {"no rows and 2^20 + 1 columns, top-down", header((1 << 20) + 1, 0, 24), ": image trop grande (1048577x0).\n"},
        // Close to 2 GiB of pixels in a 54-byte file: refused from the file's
        // size, before any memory is taken.
        {"54 bytes claiming 2 GiB of pixels", header(46341, 46340, 8), cutShort},
        {"pixel offset past the end", withField(compressed(2, 2, 24, 0), 10, 0xFFFFFFFF), cutShort},
        {"rows cut short", resized(compressed(3, 2, 24, 0), 54 + 12 + 2), cutShort},
        {"top-down rows cut short", resized(compressed(3, -2, 24, 0), 54 + 12 + 2), cutShort},
    };
    for (const Case& c : cases) {
        writeBytes(source, c.bytes);
        expectEveryOutputRefused(dir, c.what, "ERREUR : '" + source + "' " + c.reason);
    }
}

TEST(HostileSource, ThirtyTwoBitsJustUnderTwoGibibytesAreTaken)
{
    // 2,147,395,600 bytes of pixels, all there (a sparse file of zeroes): the
    // largest picture is loaded, not refused. The target's folder is missing,
    // so that the run ends at the output without converting it.
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(23170, 23170, 32);
    writeBytes(dir.file("in.bmp"), bmp.build());
    std::filesystem::resize_file(dir.file("in.bmp"), 54 + std::uintmax_t{23170} * 23170 * 4);
    const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("none/out.gp32")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "Loading a 23170x23170 32bits (0 colors) picture...\nERREUR : '" + dir.file("none/out.gp32") +
                              "' ne peut pas \xEAtre ouvert en lecture !\n\n");
}

TEST(HostileSource, CutRunLengthStreamsFailAfterLoadingAndLeaveNoFile)
{
    // The stream shows that it is cut only as it is decoded: the loading line
    // comes first, then the complaint in place of the palette note.
    TempDir dir;
    const std::string source = dir.file("in.bmp");
    auto stream = [](std::int32_t width, std::int32_t height, std::uint16_t depth, Bytes data) {
        BitmapBuilder bmp;
        bmp.size(width, height, depth);
        bmp.compression = depth == 8 ? 1 : 2;
        bmp.data = std::move(data);
        return bmp.build();
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::string loading;
    };
    const Case cases[] = {
        {"no stream at all", stream(2, 2, 8, {}), "Loading a 2x2 8bits (256 colors) picture...\n"},
        {"first row only", stream(2, 2, 8, {2, 5, 0, 0}), "Loading a 2x2 8bits (256 colors) picture...\n"},
        {"a literal run cut", stream(4, 1, 8, {0, 4, 1, 2}), "Loading a 4x1 8bits (256 colors) picture...\n"},
        {"a move cut", stream(4, 2, 4, {0, 2, 1}), "Loading a 4x2 4bits (16 colors) picture...\n"},
        {"data offset past the end", withField(stream(2, 2, 4, {0, 1}), 10, 0x10000),
         "Loading a 2x2 4bits (16 colors) picture...\n"},
    };
    for (const Case& c : cases) {
        writeBytes(source, c.bytes);
        expectEveryOutputRefused(dir, c.what, c.loading + "ERREUR : '" + source + "' " + cutShort);
    }
}

TEST(HostileSource, DamagedFieldsStillGiveACompleteRawPicture)
{
    TempDir dir;
    const Bytes black{0x01, 0x00};  // what zero bytes in place of pixels give
    struct Case {
        const char* what;
        Bytes bytes;
        std::string announcement;
        Bytes raw;
    };

    BitmapBuilder manyColours;
    manyColours.size(1, 1, 8).withPixels({0});
    manyColours.palette = Bytes(4, 0);  // one black entry
    manyColours.colorsUsed = 0xFFFFFFFF;

    // White pixels, but the file stops before the last row's fill bytes.
    BitmapBuilder noLastFill;
    noLastFill.size(3, 2, 24).withPixels(Bytes(18, 0xFF));
    const Bytes noLastFillBytes = resized(noLastFill.build(), 54 + 12 + 9);

    const Case cases[] = {
        {"colours used 0xFFFFFFFF", manyColours.build(), "Loading a 1x1 8bits (-1 colors) picture...\n" + paletteNote,
         repeated(black, 1)},
        {"the last row's fill left out", noLastFillBytes, "Loading a 3x2 24bits (0 colors) picture...\n",
         repeated({0xFF, 0xFF}, 6)},
        // No pixels at all, however many rows: nothing to allocate, nothing to write.
        {"no columns and 2^20 rows", header(0, 1 << 20, 24), "Loading a 0x1048576 24bits (0 colors) picture...\n", {}},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file("in.bmp"), c.bytes);
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f"});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.output, c.announcement) << c.what;
        EXPECT_EQ(readBytes(dir.file("out")), c.raw) << c.what;
    }
}

namespace {

// What a pixel shows in the two kinds of value the outputs hold, as known
// from their definitions: the GP32 word of the raw picture (5 bits a channel,
// the flag set for alpha above 128) and the 5-6-5 value of the C source.
struct Shown {
    std::uint16_t word;
    std::uint16_t value;
};

const Shown red{0xF801, 0xF800}, green{0x07C1, 0x07E0}, blue{0x003F, 0x001F}, white{0xFFFF, 0xFFFF};

// One picture through every output: 2 x 2 pixels, rows as stored (-f).
struct DepthCase {
    const char* what;
    BitmapBuilder bmp;
    std::vector<Shown> shown;  // what each pixel shows, in buffer order
    Bytes indices;             // the index stream; empty: no palette
};

Bytes rawOf(const std::vector<Shown>& shown)
{
    Bytes raw;
    for (const Shown& s : shown)
        raw.insert(raw.end(), {std::uint8_t(s.word), std::uint8_t(s.word >> 8)});
    return raw;
}

std::string cValuesOf(const std::vector<Shown>& shown)
{
    std::string text;
    char value[16];
    for (const Shown& s : shown) {
        std::snprintf(value, sizeof value, "0x%04X, ", unsigned(s.value));
        text += value;
    }
    return text;
}

// The indices a palette built for these pixels gives: the 15 colour bits of
// each pixel's GP32 word in order of first appearance, and index 0 kept for
// every transparent pixel (flag clear) when there is one.
Bytes builtIndices(const std::vector<Shown>& shown)
{
    const bool transparent = std::any_of(shown.begin(), shown.end(), [](const Shown& s) { return (s.word & 1) == 0; });
    std::vector<unsigned> seen;
    Bytes indices;
    for (const Shown& s : shown) {
        if ((s.word & 1) == 0) {
            indices.push_back(0);
            continue;
        }
        const unsigned colour = s.word >> 1;
        auto at = std::find(seen.begin(), seen.end(), colour);
        if (at == seen.end())
            at = seen.insert(seen.end(), colour);
        indices.push_back(std::uint8_t((transparent ? 1 : 0) + (at - seen.begin())));
    }
    return indices;
}

// Palette entries as blue, green, red triples.
const std::vector<std::uint8_t> fourColours = {0, 0, 255, /**/ 0, 255, 0, /**/ 255, 0, 0, /**/ 255, 255, 255};

std::vector<DepthCase> depthCases()
{
    std::vector<DepthCase> cases;
    auto palettized = [&](std::uint16_t depth, const Bytes& indices) {
        BitmapBuilder bmp;
        bmp.size(2, 2, depth).withIndices(indices).withPalette(fourColours);
        std::vector<Shown> shown;
        for (std::uint8_t i : indices)
            shown.push_back(i == 0 ? red : i == 1 ? green : i == 2 ? blue : white);
        cases.push_back({"palettized", bmp, shown, indices});
    };
    palettized(1, {1, 0, 0, 1});
    palettized(2, {0, 1, 2, 3});
    palettized(4, {3, 2, 1, 0});
    palettized(8, {2, 2, 3, 0});

    BitmapBuilder words;
    words.size(2, 2, 16).withPixels({0x00, 0x7C, 0xE0, 0x03, /**/ 0x1F, 0x00, 0xFF, 0x7F});
    cases.push_back({"16 bits, 5-5-5", words, {red, green, blue, white}, {}});
    BitmapBuilder masked = words;
    masked.compression = 3;
    masked.masks = {0xF800, 0x07E0, 0x001F};
    masked.withPixels({0x00, 0xF8, 0xE0, 0x07, /**/ 0x1F, 0x00, 0xFF, 0xFF});
    cases.push_back({"16 bits, 5-6-5 masks", masked, {red, green, blue, white}, {}});

    BitmapBuilder bgr;
    bgr.size(2, 2, 24).withPixels({0, 0, 255, 0, 255, 0, /**/ 255, 0, 0, 255, 255, 255});
    cases.push_back({"24 bits", bgr, {red, green, blue, white}, {}});
    BitmapBuilder bgra;
    bgra.size(2, 2, 32).withPixels({0, 0, 255, 255, 0, 255, 0, 0, /**/ 255, 0, 0, 128, 255, 255, 255, 129});
    // Alpha 0 and 128 clear the flag; 129 sets it.
    cases.push_back({"32 bits", bgra, {red, {0x07C0, 0x07E0}, {0x003E, 0x001F}, white}, {}});
    return cases;
}

}  // namespace

TEST(HostileSource, EveryDepthGoesThroughEveryOutput)
{
    TempDir dir;
    for (const DepthCase& c : depthCases()) {
        writeBytes(dir.file("in.bmp"), c.bmp.build());
        const bool palettized = !c.indices.empty();
        const std::string what = std::string(c.what) + ", " + std::to_string(c.bmp.bitsPerPixel) + " bits";
        const std::string colours = palettized ? std::to_string(1 << c.bmp.bitsPerPixel) : "0";
        const std::string loading = "Loading a 2x2 " + std::to_string(c.bmp.bitsPerPixel) + "bits (" + colours +
                                    " colors) picture...\n" + (palettized ? paletteNote : "");

        RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f"});
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.output, loading) << what;
        EXPECT_EQ(readBytes(dir.file("out")), rawOf(c.shown)) << what;

        run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f", "-t", "picture"});
        EXPECT_EQ(run.status, 0) << what;
        const std::string text = textOf(dir.file("out"));
        EXPECT_NE(text.find("/* 0 */\n\t" + cValuesOf({c.shown[0], c.shown[1]}) + "/* 1 */\n\t" +
                            cValuesOf({c.shown[2], c.shown[3]}) + "};"),
                  std::string::npos)
            << what << "\n" << text;

        for (bool runLength : {false, true}) {
            const std::string kind = what + (runLength ? ", run-length index" : ", index");
            std::filesystem::remove(dir.file("out.pal"));
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f", "-8",
                                               "-pgp32", dir.file("out.pal")};
            if (runLength)
                arguments.push_back("-r");
            run = runConverterWith(arguments);
            // A picture without a palette gets one built: its colours in order
            // of first appearance, index 0 kept for transparent pixels.
            const Bytes indices = palettized ? c.indices : builtIndices(c.shown);
            const int entries = palettized ? 0 : 1 + *std::max_element(indices.begin(), indices.end());
            const std::string notes =
                (palettized ? alreadyPalettized : "Palettized: " + std::to_string(entries) + " colors.\n") +
                "Saving GP32 palette file '" + dir.file("out.pal") + "'...\n";
            EXPECT_EQ(run.status, 0) << kind;
            EXPECT_EQ(run.output, loading + notes) << kind;
            Bytes expected = indices;
            if (runLength)
                expected.insert(expected.begin(), 0x04);  // four bytes as they are
            EXPECT_EQ(readBytes(dir.file("out")), expected) << kind;
            EXPECT_EQ(readBytes(dir.file("out.pal")).size(), 512u) << kind;
        }
    }
}
