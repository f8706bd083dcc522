// Hostile and damaged source files through the whole program: what it says,
// its exit status, and which files it leaves, for every kind of output.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string paletteNote = "Reading palette...\n";
const std::string alreadyPalettized = "Already palettized. Skip PALETTIZATION sequence!\n";
// A depth that is read but not converted gives one colour, black.
const std::string oneColour = "Palettized: 1 colors.\n";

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

std::string textOf(const std::string& path)
{
    const Bytes bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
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

// A 2 x 1 8-bit picture with indices 1 2 whose information-header size says
// 0xFFFFFFFF: its palette is looked for 4 GiB past the end of the file, its
// pixels are where the pixel offset says.
Bytes lostPaletteBitmap()
{
    BitmapBuilder bmp;
    bmp.size(2, 1, 8).withPixels({1, 2});
    bmp.palette = Bytes(3 * 4, 0xFF);  // three white entries
    Bytes bytes = bmp.build();
    BitmapBuilder::put32(bytes, 14, 0xFFFFFFFF);
    return bytes;
}

}  // namespace

TEST(HostileSource, RefusedFilesFailWithTheirReasonAndLeaveNoFile)
{
    TempDir dir;
    const std::string source = dir.file("in.bmp");
    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;  // after "ERREUR : 'source' "
    };
    const Case cases[] = {
        {"empty file", {}, "est trop court pour \xEAtre un bitmap.\n"},
        {"53 bytes", resized(header(1, 1, 24), 53), "est trop court pour \xEAtre un bitmap.\n"},
        {"negative width", header(-3, 2, 24), ": dimensions -3x2 non prises en charge.\n"},
        {"negative height (stored top row first)", header(3, -2, 24), ": dimensions 3x-2 non prises en charge.\n"},
        {"most negative height", header(3, INT32_MIN, 8), ": dimensions 3x-2147483648 non prises en charge.\n"},
        {"100 bytes claiming 60000 x 60000 x 32 bits", resized(header(60000, 60000, 32), 100),
         ": image trop grande (60000x60000).\n"},
        // 2^32 pixels: a 32-bit product would wrap to 0.
        {"pixel count wraps in 32 bits", header(65536, 65536, 8), ": image trop grande (65536x65536).\n"},
        // 2^30 x 2^21 pixels of 8192 bytes (depth 65535): 2^64 bytes, which a
        // 64-bit product would wrap to 0.
        {"byte count wraps in 64 bits", header(1 << 30, 1 << 21, 65535), ": image trop grande (1073741824x2097152).\n"},
    };
    for (const Case& c : cases) {
        writeBytes(source, c.bytes);
        for (const OutputRequest& request : everyOutput) {
            const std::string what = std::string(c.what) + ", " + request.name;
            const RunResult run = runConverterWith(argumentsFor(dir, request));
            EXPECT_EQ(run.status, 1) << what;
            EXPECT_EQ(run.output, "ERREUR : '" + source + "' " + c.reason) << what;
            EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << what;
            EXPECT_FALSE(std::filesystem::exists(dir.file("out.pal"))) << what;
        }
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

    // White pixels right after the header, but the offset points 4 GiB away.
    BitmapBuilder far;
    far.size(2, 2, 24).withPixels(Bytes(12, 0xFF));
    Bytes farBytes = far.build();
    BitmapBuilder::put32(farBytes, 10, 0xFFFFFFFF);

    // White bottom row, then the file ends two bytes into the top row.
    BitmapBuilder truncated;
    truncated.size(3, 2, 24).withPixels(Bytes(18, 0xFF));
    const Bytes truncatedBytes = resized(truncated.build(), 54 + 12 + 2);

    BitmapBuilder manyColours;
    manyColours.size(1, 1, 8).withPixels({0});
    manyColours.palette = Bytes(4, 0);  // one black entry
    manyColours.colorsUsed = 0xFFFFFFFF;

    const Case cases[] = {
        {"pixel offset past the end", farBytes, "Loading a 2x2 24bits (0 colors) picture...\n",
         repeated(black, 4)},
        {"information header of 0xFFFFFFFF bytes", lostPaletteBitmap(),
         "Loading a 2x1 8bits (256 colors) picture...\n" + paletteNote, repeated(black, 2)},
        // The second row keeps its first blue and green; the rest is zero.
        {"rows cut short", truncatedBytes, "Loading a 3x2 24bits (0 colors) picture...\n",
         Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x01, 0x00, 0x01, 0x00}},
        {"colours used 0xFFFFFFFF", manyColours.build(), "Loading a 1x1 8bits (-1 colors) picture...\n" + paletteNote,
         repeated(black, 1)},
        // No pixels at all, however many rows: nothing to allocate, nothing to write.
        {"no columns and 2^31 - 1 rows", header(0, INT32_MAX, 24),
         "Loading a 0x2147483647 24bits (0 colors) picture...\n", {}},
    };
    for (const Case& c : cases) {
        writeBytes(dir.file("in.bmp"), c.bytes);
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f"});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.output, c.announcement) << c.what;
        EXPECT_EQ(readBytes(dir.file("out")), c.raw) << c.what;
    }
}

TEST(HostileSource, LostPaletteGivesAZeroPaletteFileAndTheIndicesAsStored)
{
    TempDir dir;
    writeBytes(dir.file("in.bmp"), lostPaletteBitmap());
    const RunResult run =
        runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-8", "-pgp32", dir.file("out.pal")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readBytes(dir.file("out")), (Bytes{1, 2}));
    EXPECT_EQ(readBytes(dir.file("out.pal")), Bytes(512, 0));
}

namespace {

// One depth field through one kind of output.
struct DepthCase {
    std::uint16_t depth;
    std::int32_t width;
    std::int32_t height;
    const char* colours;     // as announced
    bool palettized;         // by the source file; the others get a palette built
    Bytes plainIndices;      // the index stream without -r
    Bytes runLengthIndices;  // the index stream with -r
};

}  // namespace

TEST(HostileSource, EveryDepthFieldGoesThroughEveryOutput)
{
    TempDir dir;
    // Pixels 1 2 / 3 4 as stored; -f keeps that order in the streams.
    const DepthCase cases[] = {
        // Depth 0 holds no pixel bytes, however many pixels it claims: a
        // stream of width x height bytes would read past the buffer.
        {0, 300, 200, "1", true, {}, {}},
        {1, 2, 2, "2", true, {1, 2, 3, 4}, {0x04, 1, 2, 3, 4}},
        {4, 2, 2, "16", true, {1, 2, 3, 4}, {0x04, 1, 2, 3, 4}},
        {15, 2, 2, "0", false, {0, 0, 0, 0}, {0x04, 0, 0, 0, 0}},
        {16, 2, 2, "0", false, {0, 0, 0, 0}, {0x04, 0, 0, 0, 0}},
        {64, 2, 2, "0", false, {0, 0, 0, 0}, {0x04, 0, 0, 0, 0}},
        {65535, 2, 2, "0", false, {0, 0, 0, 0}, {0x04, 0, 0, 0, 0}},  // 8192 bytes per pixel
    };
    for (const DepthCase& c : cases) {
        const std::size_t bytesPerPixel = (c.depth + 7u) / 8u;
        BitmapBuilder bmp;
        bmp.size(c.width, c.height, c.depth);
        for (std::uint8_t value : {1, 2, 3, 4})
            bmp.pixels.insert(bmp.pixels.end(), bytesPerPixel, value);
        writeBytes(dir.file("in.bmp"), bmp.build());
        const std::string depth = std::to_string(c.depth) + " bits";
        const std::string loading = "Loading a " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                                    std::to_string(c.depth) + "bits (" + c.colours + " colors) picture...\n" +
                                    (c.palettized ? paletteNote : "");
        const std::size_t pixels = std::size_t(c.width) * std::size_t(c.height);

        // Raw: no depth but 8, 24 and 32 is converted, so every pixel is black with the flag.
        RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f"});
        EXPECT_EQ(run.status, 0) << depth;
        EXPECT_EQ(run.output, loading) << depth;
        EXPECT_EQ(readBytes(dir.file("out")), repeated({0x01, 0x00}, pixels)) << depth;

        // C source: likewise black, 0x0000 for every pixel.
        run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f", "-t", "picture"});
        EXPECT_EQ(run.status, 0) << depth;
        EXPECT_EQ(run.output, loading) << depth;
        const std::string text = textOf(dir.file("out"));
        EXPECT_EQ(occurrences(text, "0x"), pixels) << depth;
        EXPECT_EQ(occurrences(text, "0x0000, "), pixels) << depth;

        for (bool runLength : {false, true}) {
            const std::string what = depth + (runLength ? ", run-length index" : ", index");
            std::filesystem::remove(dir.file("out.pal"));
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out"), "-f", "-8",
                                               "-pgp32", dir.file("out.pal")};
            if (runLength)
                arguments.push_back("-r");
            run = runConverterWith(arguments);
            const std::string notes = (c.palettized ? alreadyPalettized : oneColour) + "Saving GP32 palette file '" +
                                      dir.file("out.pal") + "'...\n";
            EXPECT_EQ(run.status, 0) << what;
            EXPECT_EQ(run.output, loading + notes) << what;
            ASSERT_TRUE(std::filesystem::exists(dir.file("out"))) << what;
            EXPECT_EQ(readBytes(dir.file("out")), runLength ? c.runLengthIndices : c.plainIndices) << what;
            // Black without the flag bit is 0x0000, as is every unused entry.
            if (!c.palettized) {
                EXPECT_EQ(readBytes(dir.file("out.pal")), Bytes(512, 0)) << what;
            }
            EXPECT_TRUE(std::filesystem::exists(dir.file("out.pal"))) << what;
        }
    }
}
