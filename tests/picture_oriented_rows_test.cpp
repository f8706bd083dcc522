// Lists of flips and turns composed into one orientation, and the rows that
// orientation hands out, against the moves done pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/OrientedRows.h"
#include "support/ReferenceMoves.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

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

// Every row that OrientedRows hands out over the stored `grid`, one after
// another, as the picture they make.
PixelGrid handedOut(RowSource& stored, const PixelGrid& grid, Orientation orientation)
{
    OrientedRows rows(stored, grid.width, grid.height, grid.pixelBytes, orientation);
    PixelGrid out{rows.width(), rows.height(), grid.pixelBytes, {}};
    std::size_t rowCount = 0;
    for (RowBlock block; !rows.next(block) && block.count > 0;) {
        for (std::size_t k = 0; k < block.count; ++k) {
            const std::uint8_t* row = block.first + static_cast<std::ptrdiff_t>(k) * block.stride;
            out.bytes.insert(out.bytes.end(), row, row + rows.rowBytes());
        }
        rowCount += block.count;
    }
    EXPECT_EQ(rowCount, out.height);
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
    RowsWithGaps(const PixelGrid& grid, std::size_t gap, std::size_t perFetch)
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
    const PixelGrid& grid_;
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
            PixelGrid grid{size.width, size.height, pixelBytes, Bytes(size.width * size.height * pixelBytes)};
            for (std::size_t i = 0; i < grid.bytes.size(); ++i)
                grid.bytes[i] = std::uint8_t(i * 131 + i / 251);
            for (const std::string& list : lists) {
                SCOPED_TRACE("'" + list + "' on " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                             "x" + std::to_string(pixelBytes));
                RowsInMemory stored(grid.bytes.data(), std::ptrdiff_t(size.width * pixelBytes), size.height);
                ASSERT_EQ(handedOut(stored, grid, composed(list)), movedThrough(grid, list));
            }
        }
    }
}

TEST(PictureOrientation, RowsFetchedAFewAtATimeWithGapsComeOutTheSame)
{
    // Kept rows may come from a file: a few rows per read, fill bytes between
    // them; forwards, backwards and mirrored.
    const PixelGrid grid = [] {
        PixelGrid g{5, 11, 3, Bytes(5 * 11 * 3)};
        for (std::size_t i = 0; i < g.bytes.size(); ++i)
            g.bytes[i] = std::uint8_t(i + 1);
        return g;
    }();
    for (const char* list : {"", "Y", "X", "XY"}) {
        for (std::size_t perFetch : {1, 3, 4, 11}) {
            SCOPED_TRACE(std::string("'") + list + "', " + std::to_string(perFetch) + " rows a fetch");
            RowsWithGaps stored(grid, 1, perFetch);
            EXPECT_EQ(handedOut(stored, grid, composed(list)), movedThrough(grid, list));
        }
    }
}

TEST(PictureOrientation, RowsWithoutBytesAreStillCounted)
{
    // Width 0 (or depth 0): no bytes, but every row is handed out, so that
    // a writer can give each its line; a turn trades the dimensions.
    for (const char* list : {"", "L", "XR"}) {
        SCOPED_TRACE(list);
        const PixelGrid grid{0, 3, 3, {}};
        RowsInMemory stored(nullptr, 0, 3);
        const PixelGrid out = handedOut(stored, grid, composed(list));
        EXPECT_TRUE(out.bytes.empty());
        const bool turned = std::string(list).find_first_of("LR") != std::string::npos;
        EXPECT_EQ(out.width, turned ? 3u : 0u);
        EXPECT_EQ(out.height, turned ? 0u : 3u);
    }
}
