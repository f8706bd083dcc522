// The README's table of -f letters for the common wishes, checked as a user
// would: convert, draw the output with gp32view, and look at the picture it
// shows. The letters are read from the README itself, so that the table
// cannot drift from what the programs do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/BitmapBuilder.h"
#include "support/TestSupport.h"
#include "support/ViewerSupport.h"

namespace {

using Colour = std::array<std::uint8_t, 3>;  // blue, green, red
// A picture as a viewer shows it: rows from the top, pixels from the left.
using Grid = std::vector<std::vector<Colour>>;

// Six colours whose every channel (0, 132, 255) comes back unchanged from the
// 5-bit cut and the viewer's widening, so that each pixel can be told apart.
const Grid upright = {
    {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}},
    {{255, 255, 0}, {132, 0, 132}, {0, 132, 255}},
};

Grid turnedLeft(const Grid& g)
{
    const std::size_t height = g.size(), width = g[0].size();
    Grid out(width, std::vector<Colour>(height));
    for (std::size_t r = 0; r < width; ++r)
        for (std::size_t c = 0; c < height; ++c)
            out[r][c] = g[c][width - 1 - r];
    return out;
}

Grid turnedRight(const Grid& g)
{
    const std::size_t height = g.size(), width = g[0].size();
    Grid out(width, std::vector<Colour>(height));
    for (std::size_t r = 0; r < width; ++r)
        for (std::size_t c = 0; c < height; ++c)
            out[r][c] = g[height - 1 - c][r];
    return out;
}

Grid mirrored(Grid g)
{
    for (auto& row : g)
        std::reverse(row.begin(), row.end());
    return g;
}

Grid topToBottom(Grid g)
{
    std::reverse(g.begin(), g.end());
    return g;
}

// The source bitmap of `grid`: 24 bits, bottom row first as bitmaps store it.
BitmapBuilder bitmapOf(const Grid& grid)
{
    BitmapBuilder bmp;
    bmp.size(std::int32_t(grid[0].size()), std::int32_t(grid.size()), 24);
    for (auto row = grid.rbegin(); row != grid.rend(); ++row)
        for (const Colour& pixel : *row)
            bmp.pixels.insert(bmp.pixels.end(), pixel.begin(), pixel.end());
    return bmp;
}

// What a viewer shows of the 32-bit bitmap that gp32view wrote.
Grid shownBy(const std::vector<std::uint8_t>& bmp)
{
    const std::size_t width = field32(bmp, 18), height = field32(bmp, 22), offset = field32(bmp, 10);
    Grid grid(height, std::vector<Colour>(width));
    for (std::size_t stored = 0; stored < height; ++stored)
        for (std::size_t c = 0; c < width; ++c) {
            const std::size_t at = offset + (stored * width + c) * 4;
            grid[height - 1 - stored][c] = {bmp.at(at), bmp.at(at + 1), bmp.at(at + 2)};
        }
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
    struct Wish {
        const char* name;
        std::function<Grid(const Grid&)> shown;
    };
    const Wish wishes[] = {
        {"upright", [](const Grid& g) { return g; }},
        {"turned left", turnedLeft},
        {"turned right", turnedRight},
        {"mirrored", mirrored},
        {"upside down", [](const Grid& g) { return topToBottom(mirrored(g)); }},
        {"flipped", topToBottom},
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
        const Grid expected = wish.shown(upright);
        for (const std::vector<std::string>& extra : runs) {
            const std::string what = std::string(wish.name) + " with " + (extra.empty() ? "no -f" : extra[0]);
            std::vector<std::string> arguments{"-i", dir.file("in.bmp"), "-o", dir.file("out.gp32")};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            const RunResult converted = runConverterWith(arguments);
            ASSERT_EQ(converted.status, 0) << what << ": " << converted.output;
            const ViewerRun viewed = runViewerWith(
                {"--width", std::to_string(expected[0].size()), dir.file("out.gp32"), dir.file("shown.bmp")});
            ASSERT_EQ(viewed.status, 0) << what << ": " << viewed.errors;
            EXPECT_EQ(shownBy(readBytes(dir.file("shown.bmp"))), expected) << what;
        }
    }
}
