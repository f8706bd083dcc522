// The C source array writer: its exact text, its values, and the file as a
// C compiler sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gp32/CSourceText.h"
#include "gp32/ColorEncoding.h"
#include "gp32/CSourceWriter.h"
#include "gp32/PixelColor.h"
#include "picture/Picture.h"
#include "picture/PictureView.h"
#include "support/BitmapBuilder.h"
#include "support/MemoryPicture.h"
#include "support/PictureReference.h"
#include "support/TestSupport.h"

namespace {

const std::string header = "/* converted by Vop's converter */\n";

std::string savedText(const Picture& picture, const TempDir& dir, const char* name = "picture")
{
    const std::string path = dir.file("out.c");
    PictureView view(picture);
    EXPECT_FALSE(saveCSource(path.c_str(), name, view));
    return textOf(path);
}

std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X, ", value);
    return text;
}

// The values first, first + 1, ... first + count - 1, each with its comma and blank.
std::string valuesFrom(unsigned first, unsigned count)
{
    std::string text;
    for (unsigned v = first; v < first + count; ++v)
        text += hex(v);
    return text;
}

// The text after the declaration's brace line, up to the end.
std::string body(const std::string& text)
{
    const std::size_t brace = text.find("\n{\n");
    return brace == std::string::npos ? std::string() : text.substr(brace + 3);
}

// Written the slow, plain way, one formatted value at a time with the column
// counter as the layout describes it: the oracle for pictures too large to
// spell out. The values are colorAt's through the 5-6-5 encoding, which the
// colour tests hold to known values; this one is about the text.
std::string referenceText(const Picture& picture, const char* name)
{
    std::string text = header;
    char line[64];
    std::snprintf(line, sizeof line, "/* %d x %d */\n\n", picture.width, picture.height);
    text += line;
    text += std::string("unsigned short ") + name + "[ ] =\n{\n";
    for (std::int32_t r = 0; r < picture.height; ++r) {
        std::snprintf(line, sizeof line, "/* %d */\n", r);
        text += line;
        int k = 0;
        for (std::int32_t c = 0; c < picture.width; ++c) {
            if (k == 0)
                text += "\t";
            const PixelColor color = colorAt(picture, r, c);
            text += hex(Rgb565Encoding::encode(color.blue, color.green, color.red, color.alpha));
            if (++k == 16) {
                text += "\n";
                k = 0;
            }
        }
    }
    return text + "};";
}

}  // namespace

TEST(CSource, OneWhitePixelIsTheWholeFile)
{
    TempDir dir;
    const Picture white = pictureInMemory(1, 1, 24, {255, 255, 255});
    EXPECT_EQ(savedText(white, dir),
              "/* converted by Vop's converter */\n"
              "/* 1 x 1 */\n"
              "\n"
              "unsigned short picture[ ] =\n"
              "{\n"
              "/* 0 */\n"
              "\t0xFFFF, };");
}

// Two rows; pixel (r, c) has red r << 3 and blue c << 3, so its value is r << 11 | c
// and every value shows where it came from.
TEST(CSource, SixteenValuesALineAndTheCounterStartsAgainEachRow)
{
    struct Case {
        std::int32_t width;
        std::string body;
    };
    const Case cases[] = {
        {16, "/* 0 */\n\t" + valuesFrom(0, 16) + "\n/* 1 */\n\t" + valuesFrom(0x800, 16) + "\n};"},
        // The 17th value stands alone after a tab, and the next row's comment follows it on that line.
        {17, "/* 0 */\n\t" + valuesFrom(0, 16) + "\n\t" + hex(16) + "/* 1 */\n\t" + valuesFrom(0x800, 16) + "\n\t" +
                 hex(0x810) + "};"},
        {1, "/* 0 */\n\t" + hex(0) + "/* 1 */\n\t" + hex(0x800) + "};"},
        {32, "/* 0 */\n\t" + valuesFrom(0, 16) + "\n\t" + valuesFrom(16, 16) + "\n/* 1 */\n\t" +
                 valuesFrom(0x800, 16) + "\n\t" + valuesFrom(0x810, 16) + "\n};"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bgr;
        for (std::int32_t r = 0; r < 2; ++r)
            for (std::int32_t column = 0; column < c.width; ++column)
                bgr.insert(bgr.end(), {std::uint8_t(column << 3), 0, std::uint8_t(r << 3)});
        const Picture picture = pictureInMemory(c.width, 2, 24, bgr);
        EXPECT_EQ(body(savedText(picture, dir)), c.body) << c.width << " pixels wide";
    }
}

TEST(CSource, LargePicturesMatchTheValueByValueLayout)
{
    // Rows wider than the writer's blocks of pixels, and files that fill the
    // output buffer several times over; 1-pixel-wide pictures are nearly all
    // row comments.
    struct Case {
        std::int32_t width, height;
    };
    const Case cases[] = {{1041, 40}, {2048, 3}, {2047, 3}, {1, 40000}, {15, 3001}};
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bgra(std::size_t(c.width) * std::size_t(c.height) * 4);
        for (std::size_t i = 0; i < bgra.size(); ++i)
            bgra[i] = std::uint8_t(i * 37 + i / 5);
        const Picture picture = pictureInMemory(c.width, c.height, 32, bgra);
        const std::string text = savedText(picture, dir, "big");
        EXPECT_TRUE(text == referenceText(picture, "big")) << c.width << " x " << c.height;
    }
}

// Every 16-bit value, as printf would write it, laid out by the column
// counter; given in pieces that each start a line, so that the values land in
// full lines and, for pieces not a multiple of sixteen, in partial ones.
TEST(CSource, EveryValueIsWrittenAsPrintfWould)
{
    std::vector<Rgb565> values(65536);
    for (std::size_t v = 0; v < values.size(); ++v)
        values[v] = Rgb565(v);
    for (const std::size_t piece : {std::size_t(65536), std::size_t(15), std::size_t(33), std::size_t(1)}) {
        std::string expected;
        std::vector<std::uint8_t> text(cSourceTextBytes(piece) * (values.size() / piece + 1));
        std::size_t written = 0;
        for (std::size_t first = 0; first < values.size(); first += piece) {
            const std::size_t count = std::min(piece, values.size() - first);
            written += putValueLines(text.data() + written, values.data() + first, count);
            for (std::size_t k = 0; k < count; ++k) {
                if (k % 16 == 0)
                    expected += "\t";
                expected += hex(values[first + k]);
                if (k % 16 == 15)
                    expected += "\n";
            }
        }
        EXPECT_TRUE(std::string(text.begin(), text.begin() + std::ptrdiff_t(written)) == expected)
            << "pieces of " << piece;
    }
}

// The values of each depth's pixels through the whole program: one row each,
// so that no flip matters.
TEST(CSource, ValuesAtEveryDepth)
{
    struct Case {
        const char* what;
        BitmapBuilder bmp;
        std::string values;
    };
    std::vector<Case> cases;

    // 24 bits: six bits of green, five of red and blue, and no flag.
    struct Channels {
        std::uint8_t blue, green, red;
        unsigned value;
    };
    const Channels channels[] = {
        {0, 0, 255, 0xF800},   // red
        {0, 255, 0, 0x07E0},   // green
        {255, 0, 0, 0x001F},   // blue
        {255, 255, 255, 0xFFFF},
        {0, 0, 0, 0x0000},     // black, with no flag bit
        {0, 0, 7, 0x0000},     // the cut of each channel:
        {0, 0, 8, 0x0800},     //   red and blue lose 3 bits,
        {0, 3, 0, 0x0000},     //   green only 2
        {0, 4, 0, 0x0020},
        {8, 0, 0, 0x0001},
    };
    BitmapBuilder bgr;
    bgr.size(std::int32_t(std::size(channels)), 1, 24);
    std::string bgrValues;
    for (const Channels& c : channels) {
        bgr.pixels.insert(bgr.pixels.end(), {c.blue, c.green, c.red});
        bgrValues += hex(c.value);
    }
    cases.push_back({"24 bits", bgr, bgrValues});

    // 32 bits: alpha takes no part.
    BitmapBuilder bgra;
    bgra.size(4, 1, 32).withPixels({255, 255, 255, 0, /**/ 255, 255, 255, 128, /**/ 255, 255, 255, 129, /**/
                                    0, 0, 255, 255});
    cases.push_back({"32 bits", bgra, "0xFFFF, 0xFFFF, 0xFFFF, 0xF800, "});

    BitmapBuilder palettized;
    palettized.size(3, 1, 8).withPixels({2, 0, 1});
    palettized.withPalette({0, 0, 0, /**/ 255, 255, 255, /**/ 0, 0, 255});
    cases.push_back({"8 bits, through the palette", palettized, "0xF800, 0x0000, 0xFFFF, "});
    // Packed indices, one per pixel, through the same palette.
    for (std::uint16_t depth : {1, 2, 4}) {
        BitmapBuilder bmp;
        bmp.size(3, 1, depth).withIndices(depth == 1 ? std::vector<std::uint8_t>{1, 0, 1} : std::vector<std::uint8_t>{2, 0, 1});
        bmp.palette = palettized.palette;
        cases.push_back({"packed indices", bmp, depth == 1 ? "0xFFFF, 0x0000, 0xFFFF, " : "0xF800, 0x0000, 0xFFFF, "});
    }

    // 16-bit words: 5-5-5 without masks (green widens from 5 bits to 6),
    // or the channels the masks give.
    BitmapBuilder words;
    words.size(3, 1, 16).withPixels({0x00, 0x7C, 0x10, 0x02, 0xFF, 0x7F});
    cases.push_back({"16 bits, 5-5-5", words, "0xF800, 0x0430, 0xFFFF, "});
    BitmapBuilder masked = words;
    masked.compression = 3;
    masked.masks = {0xF800, 0x07E0, 0x001F};
    masked.withPixels({0x00, 0xF8, 0x10, 0x02, 0xFF, 0xFF});
    cases.push_back({"16 bits, 5-6-5 masks", masked, "0xF800, 0x0210, 0xFFFF, "});

    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir.file("in.bmp"), c.bmp.build());
        const RunResult run = runConverterWith({"-i", dir.file("in.bmp"), "-o", dir.file("out.c"), "-t", "picture"});
        EXPECT_EQ(run.status, 0) << c.what << " " << c.bmp.bitsPerPixel;
        EXPECT_EQ(body(textOf(dir.file("out.c"))), "/* 0 */\n\t" + c.values + "};")
            << c.what << " " << c.bmp.bitsPerPixel;
    }
}

TEST(CSource, NamesGoOnlyIntoTheDeclaration)
{
    TempDir dir;
    BitmapBuilder bmp;
    bmp.size(1, 1, 24).withPixels({0, 0, 255});
    writeBytes(dir.file("title.bmp"), bmp.build());
    // A name longer than the output buffer goes through whole, as it stands.
    for (const std::string& name : {std::string("title_screen"), std::string(300000, 'n')}) {
        const RunResult run =
            runConverterWith({"-i", dir.file("title.bmp"), "-o", dir.file("title_screen.c"), "-t", name});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "Loading a 1x1 24bits (0 colors) picture...\n");
        EXPECT_TRUE(textOf(dir.file("title_screen.c")) ==
                    header + "/* 1 x 1 */\n\nunsigned short " + name + "[ ] =\n{\n/* 0 */\n\t0xF800, };")
            << name.size();
    }
}

// The file as the GP32 program's build would take it: compiled on its own,
// then included by a small C program that prints the array.
TEST(CSource, TheMachinesCCompilerSeesWidthTimesHeightValues)
{
    const std::string compiler = TEST_C_COMPILER;
    if (compiler.empty())
        GTEST_SKIP() << TEST_C_COMPILER_MISSING;
    TempDir dir;
    const std::int32_t width = 19, height = 5;
    BitmapBuilder bmp;
    bmp.size(width, height, 24);
    for (std::size_t i = 0; i < std::size_t(width * height) * 3; ++i)
        bmp.pixels.push_back(std::uint8_t(i * 53 + i / 3));
    writeBytes(dir.file("in.bmp"), bmp.build());
    // -f alone: no transform, so the array follows the file's row order.
    const RunResult run = runConverterWith(
        {"-i", dir.file("in.bmp"), "-o", dir.file("picture_array.c"), "-t", "title_screen", "-f"});
    ASSERT_EQ(run.status, 0) << run.output;

    // Command lines for the system's shell: sh takes '...'; cmd.exe takes
    // "...", and drops the first and last quote of a line that starts with
    // one, hence the pair around the whole line there.
#if defined(_WIN32)
    const auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    const auto shell = [](const std::string& line) { return std::system(("\"" + line + "\"").c_str()); };
#else
    const auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    const auto shell = [](const std::string& line) { return std::system(line.c_str()); };
#endif
    const std::string compileAlone = quoted(compiler) + " -c " + quoted(dir.file("picture_array.c")) + " -o " +
                                     quoted(dir.file("picture_array.o"));
    ASSERT_EQ(shell(compileAlone), 0) << compileAlone;
    // The folder without a separator at its end, which cmd.exe's quoting would take as an escape.
    const std::string folder = std::filesystem::path(dir.file("picture_array.c")).parent_path().string();
    const std::string buildPrinter = quoted(compiler) + " -I" + quoted(folder) + " -DARRAY_NAME=title_screen " +
                                     quoted(TEST_PRINT_ARRAY_SOURCE) + " -o " + quoted(dir.file("print_array"));
    ASSERT_EQ(shell(buildPrinter), 0) << buildPrinter;
    const std::string print = quoted(dir.file("print_array")) + " > " + quoted(dir.file("elements.txt"));
    ASSERT_EQ(shell(print), 0) << print;

    std::ifstream elements(dir.file("elements.txt"));
    std::size_t count = 0;
    ASSERT_TRUE(elements >> count);
    ASSERT_EQ(count, std::size_t(width * height));
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint8_t* px = &bmp.pixels[3 * p];
        unsigned element = 0;
        ASSERT_TRUE(elements >> element) << p;
        EXPECT_EQ(element, Rgb565Encoding::encode(px[0], px[1], px[2], 255)) << p;
    }
}
