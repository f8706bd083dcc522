// The README's table of -f letters for the common wishes, checked as a user
// would: convert, draw the output with gp32view, and look at the picture it
// shows. The letters are read from the README itself, so that the table
// cannot drift from what the programs do.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/ReferenceMoves.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

// Six colours (blue, green, red) whose every channel (0, 132, 255) comes back
// unchanged from the 5-bit cut and the viewer's widening, so that each pixel
// can be told apart.
const PixelGrid upright{3, 2, 3, {0, 0, 255, /**/ 0, 255, 0, /**/ 255, 0, 0, /**/
                                  255, 255, 0, /**/ 132, 0, 132, /**/ 0, 132, 255}};

// The source bitmap of `grid`: 24 bits, bottom row first as bitmaps store it.
BitmapBuilder bitmapOf(const PixelGrid& grid)
{
    BitmapBuilder bmp;
    bmp.size(std::int32_t(grid.width), std::int32_t(grid.height), 24);
    const std::size_t rowBytes = grid.width * grid.pixelBytes;
    for (std::size_t row = grid.height; row-- > 0;)
        bmp.pixels.insert(bmp.pixels.end(), grid.bytes.begin() + std::ptrdiff_t(row * rowBytes),
                          grid.bytes.begin() + std::ptrdiff_t((row + 1) * rowBytes));
    return bmp;
}

// What a viewer shows of the 32-bit bitmap that gp32view wrote, without the
// alpha bytes.
PixelGrid shownBy(const std::vector<std::uint8_t>& bmp)
{
    const std::size_t width = field32(bmp, 18), height = field32(bmp, 22), offset = field32(bmp, 10);
    PixelGrid grid{width, height, 3, std::vector<std::uint8_t>(width * height * 3)};
    for (std::size_t stored = 0; stored < height; ++stored)
        for (std::size_t c = 0; c < width; ++c)
            for (std::size_t b = 0; b < 3; ++b)
                grid.bytes[((height - 1 - stored) * width + c) * 3 + b] = bmp.at(offset + (stored * width + c) * 4 + b);
    return grid;
}

// The README row that starts with `wish`: its second cell holds the letters,
// each in backquotes, and "no option" where giving no -f at all does it.
struct TableRow {
    bool found = false;
    bool withoutOption = false;
    std::vector<std::string> letterArguments;
};

TableRow readmeRow(const std::string& wish)
{
    std::ifstream readme(TEST_README);
    TableRow row;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| " + wish + " ", 0) != 0 && line.rfind("| " + wish + ",", 0) != 0)
            continue;
        const std::size_t start = line.find('|', 1);
        const std::string cell = line.substr(start + 1, line.find('|', start + 1) - start - 1);
        row.found = true;
        row.withoutOption = cell.find("no option") != std::string::npos;
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            const std::size_t close = cell.find('`', open + 1);
            row.letterArguments.push_back(cell.substr(open + 1, close - open - 1));
            open = close;
        }
        return row;
    }
    return row;
}

}  // namespace

TEST(Orientation, TheReadmesLettersGiveEachWishAsAViewerShowsIt)
{
    // Each wish as the reference moves make it.
    struct Wish {
        const char* name;
        const char* moves;
    };
    const Wish wishes[] = {
        {"upright", ""},  {"turned left", "L"},  {"turned right", "R"},
        {"mirrored", "X"}, {"upside down", "XY"}, {"flipped", "Y"},
    };
    TempDir dir;
    writeBytes(dir.file("in.bmp"), bitmapOf(upright).build());
    for (const Wish& wish : wishes) {
        const TableRow row = readmeRow(wish.name);
        ASSERT_TRUE(row.found) << "the README has no row for \"" << wish.name << "\"";
        std::vector<std::vector<std::string>> runs;
        if (row.withoutOption)
            runs.push_back({});
        for (const std::string& letters : row.letterArguments)
            runs.push_back({letters});
        ASSERT_FALSE(runs.empty()) << wish.name;
        const PixelGrid expected = movedThrough(upright, wish.moves);
        for (const std::vector<std::string>& extra : runs) {
            const std::string what = std::string(wish.name) + " with " + (extra.empty() ? "no -f" : extra[0]);
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            const RunResult converted = runConverterWith(arguments);
            ASSERT_EQ(converted.status, 0) << what << ": " << converted.output;
            const ViewerRun viewed = runViewerWith(
                {"--width", std::to_string(expected.width), dir.file("out.gp32"), dir.file("shown.bmp")});
            ASSERT_EQ(viewed.status, 0) << what << ": " << viewed.errors;
            EXPECT_EQ(shownBy(readBytes(dir.file("shown.bmp"))), expected) << what;
        }
    }
}
