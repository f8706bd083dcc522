// The flips and quarter turns of -f done pixel by pixel, as plainly as their
// definitions read: the reference that the composed orientations, the rows
// handed out through them and the whole programs are held to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A picture as it is seen: rows from the top, pixels from the left, each
// pixel `pixelBytes` bytes.
struct PixelGrid {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t pixelBytes = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const PixelGrid& other) const
    {
        return width == other.width && height == other.height && pixelBytes == other.pixelBytes &&
               bytes == other.bytes;
    }
};

// Large grids are told apart by their size and their first bytes, rather
// than printed whole.
inline void PrintTo(const PixelGrid& grid, std::ostream* out)
{
    *out << grid.width << "x" << grid.height << "x" << grid.pixelBytes << " {";
    for (std::size_t i = 0; i < std::min<std::size_t>(grid.bytes.size(), 24); ++i)
        *out << (i == 0 ? "" : " ") << unsigned(grid.bytes[i]);
    *out << (grid.bytes.size() > 24 ? " ...}" : "}");
}

// One move, upper or lower case: X mirrors every row, Y puts the rows in the
// opposite order, L turns the picture a quarter to the left (new pixel
// (r, c) is old pixel (c, oldWidth - 1 - r)), R a quarter to the right (new
// pixel (r, c) is old pixel (oldHeight - 1 - c, r)).
inline PixelGrid moved(const PixelGrid& old, char letter)
{
    const char move = char(letter & ~0x20);  // upper case
    const bool turns = move == 'L' || move == 'R';
    if (!turns && move != 'X' && move != 'Y')
        ADD_FAILURE() << "no move is called '" << letter << "'";
    PixelGrid out{turns ? old.height : old.width, turns ? old.width : old.height, old.pixelBytes,
                  std::vector<std::uint8_t>(old.bytes.size())};
    for (std::size_t r = 0; r < out.height; ++r)
        for (std::size_t c = 0; c < out.width; ++c) {
            std::size_t fromRow = r, fromColumn = c;
            switch (move) {
            case 'X':
                fromColumn = old.width - 1 - c;
                break;
            case 'Y':
                fromRow = old.height - 1 - r;
                break;
            case 'L':
                fromRow = c;
                fromColumn = old.width - 1 - r;
                break;
            case 'R':
                fromRow = old.height - 1 - c;
                fromColumn = r;
                break;
            default:
                break;
            }
            const std::size_t from = (fromRow * old.width + fromColumn) * old.pixelBytes;
            std::copy_n(old.bytes.begin() + std::ptrdiff_t(from), old.pixelBytes,
                        out.bytes.begin() + std::ptrdiff_t((r * out.width + c) * old.pixelBytes));
        }
    return out;
}

// The moves of `letters`, one after another.
inline PixelGrid movedThrough(PixelGrid grid, const std::string& letters)
{
    for (char letter : letters)
        grid = moved(grid, letter);
    return grid;
}
