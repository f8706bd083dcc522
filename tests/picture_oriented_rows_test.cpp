// Lists of flips and turns composed into one orientation, and the rows that
// orientation hands out, against the moves done pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/OrientedRows.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Grid {
    std::size_t width, height, pixelBytes;
    Bytes bytes;
};

// One move, straight from its definition.
Grid moved(const Grid& old, char letter)
{
    const bool turns = letter == 'L' || letter == 'R';
    Grid out{turns ? old.height : old.width, turns ? old.width : old.height, old.pixelBytes, Bytes(old.bytes.size())};
    for (std::size_t r = 0; r < out.height; ++r)
        for (std::size_t c = 0; c < out.width; ++c) {
            std::size_t from = 0;
            switch (letter) {
            case 'X':
                from = r * old.width + (old.width - 1 - c);
                break;
            case 'Y':
                from = (old.height - 1 - r) * old.width + c;
                break;
            case 'L':
                from = c * old.width + (old.width - 1 - r);
                break;
            default:  // 'R'
                from = (old.height - 1 - c) * old.width + r;
                break;
            }
            for (std::size_t b = 0; b < old.pixelBytes; ++b)
                out.bytes[(r * out.width + c) * old.pixelBytes + b] = old.bytes[from * old.pixelBytes + b];
        }
    return out;
}

Orientation composed(const std::string& letters)
{
    Orientation orientation;
    for (char letter : letters) {
        switch (letter) {
        case 'X':
            orientation = orientation.flippedX();
            break;
        case 'Y':
            orientation = orientation.flippedY();
            break;
        case 'L':
            orientation = orientation.turnedLeft();
            break;
        default:
            orientation = orientation.turnedRight();
            break;
        }
    }
    return orientation;
}

// Every row that OrientedRows hands out, one after another.
Bytes handedOut(RowSource& stored, const Grid& grid, Orientation orientation, std::size_t& width,
                std::size_t& height)
{
    OrientedRows rows(stored, grid.width, grid.height, grid.pixelBytes, orientation);
    width = rows.width();
    height = rows.height();
    Bytes out;
    std::size_t rowCount = 0;
    for (RowBlock block; !rows.next(block) && block.count > 0;) {
        for (std::size_t k = 0; k < block.count; ++k) {
            const std::uint8_t* row = block.first + static_cast<std::ptrdiff_t>(k) * block.stride;
            out.insert(out.end(), row, row + rows.rowBytes());
        }
        rowCount += block.count;
    }
    EXPECT_EQ(rowCount, height);
    return out;
}

std::vector<std::string> everyListUpTo(std::size_t length)
{
    std::vector<std::string> lists{""};
    for (std::size_t start = 0; lists.back().size() < length;) {
        const std::size_t end = lists.size();
        for (std::size_t i = start; i < end; ++i)
            for (char letter : {'L', 'R', 'X', 'Y'})
                lists.push_back(lists[i] + letter);
        start = end;
    }
    return lists;
}

// Stored rows a few at a time with a gap after each, as a file holds them.
class RowsWithGaps final : public RowSource {
public:
    RowsWithGaps(const Grid& grid, std::size_t gap, std::size_t perFetch)
        : rowBytes_(grid.width * grid.pixelBytes), gap_(gap), perFetch_(perFetch), grid_(grid)
    {
    }
    bool fetch(std::size_t first, std::size_t count, const std::uint8_t*& rows, std::ptrdiff_t& stride) override
    {
        EXPECT_LE(count, perFetch_);
        EXPECT_LE(first + count, grid_.height);
        held_.assign(count * (rowBytes_ + gap_), 0xEE);
        for (std::size_t k = 0; k < count; ++k)
            std::copy_n(grid_.bytes.begin() + std::ptrdiff_t((first + k) * rowBytes_), rowBytes_,
                        held_.begin() + std::ptrdiff_t(k * (rowBytes_ + gap_)));
        rows = held_.data();
        stride = std::ptrdiff_t(rowBytes_ + gap_);
        return false;
    }
    std::size_t rowsPerFetch() const override { return perFetch_; }

private:
    std::size_t rowBytes_, gap_, perFetch_;
    const Grid& grid_;
    Bytes held_;
};

}  // namespace

TEST(PictureOrientation, EveryListOfUpToFourLettersMatchesTheMovesOneByOne)
{
    struct Size {
        std::size_t width, height;
    };
    const Size sizes[] = {{3, 2}, {1, 1}, {1, 5}, {5, 1}, {4, 4}, {7, 3}, {131, 70}};
    const std::vector<std::string> lists = everyListUpTo(4);
    for (std::size_t pixelBytes : {1, 2, 3, 4, 5}) {
        for (const Size& size : sizes) {
            Grid grid{size.width, size.height, pixelBytes, Bytes(size.width * size.height * pixelBytes)};
            for (std::size_t i = 0; i < grid.bytes.size(); ++i)
                grid.bytes[i] = std::uint8_t(i * 131 + i / 251);
            for (const std::string& list : lists) {
                SCOPED_TRACE("'" + list + "' on " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                             "x" + std::to_string(pixelBytes));
                Grid expected = grid;
                for (char letter : list)
                    expected = moved(expected, letter);
                RowsInMemory stored(grid.bytes.data(), std::ptrdiff_t(size.width * pixelBytes), size.height);
                std::size_t width = 0, height = 0;
                const Bytes got = handedOut(stored, grid, composed(list), width, height);
                EXPECT_EQ(width, expected.width);
                EXPECT_EQ(height, expected.height);
                ASSERT_TRUE(got == expected.bytes);
            }
        }
    }
}

TEST(PictureOrientation, RowsFetchedAFewAtATimeWithGapsComeOutTheSame)
{
    // Kept rows may come from a file: a few rows per read, fill bytes between
    // them; forwards, backwards and mirrored.
    const Grid grid = [] {
        Grid g{5, 11, 3, Bytes(5 * 11 * 3)};
        for (std::size_t i = 0; i < g.bytes.size(); ++i)
            g.bytes[i] = std::uint8_t(i + 1);
        return g;
    }();
    for (const char* list : {"", "Y", "X", "XY"}) {
        for (std::size_t perFetch : {1, 3, 4, 11}) {
            SCOPED_TRACE(std::string("'") + list + "', " + std::to_string(perFetch) + " rows a fetch");
            Grid expected = grid;
            for (const char* letter = list; *letter != '\0'; ++letter)
                expected = moved(expected, *letter);
            RowsWithGaps stored(grid, 1, perFetch);
            std::size_t width = 0, height = 0;
            EXPECT_EQ(handedOut(stored, grid, composed(list), width, height), expected.bytes);
        }
    }
}

TEST(PictureOrientation, RowsWithoutBytesAreStillCounted)
{
    // Width 0 (or depth 0): no bytes, but every row is handed out, so that
    // a writer can give each its line; a turn trades the dimensions.
    for (const char* list : {"", "L", "XR"}) {
        SCOPED_TRACE(list);
        const Grid grid{0, 3, 3, {}};
        RowsInMemory stored(nullptr, 0, 3);
        std::size_t width = 9, height = 9;
        EXPECT_TRUE(handedOut(stored, grid, composed(list), width, height).empty());
        const bool turned = std::string(list).find_first_of("LR") != std::string::npos;
        EXPECT_EQ(width, turned ? 3u : 0u);
        EXPECT_EQ(height, turned ? 0u : 3u);
    }
}
