// Where the rows of an uncompressed bitmap lie in its file, worked out from
// its header alone (see storedRowsOf()), for whatever copies them into a
// picture.
#pragma once

#include <cstddef>
#include <cstdint>

struct StoredRows {
    std::uint64_t dataOffset = 0;
    std::size_t width = 0;      // pixels per row
    std::size_t rows = 0;
    int bitsPerPixel = 0;
    std::size_t pixelBytes = 0;   // the bytes of a row that hold its pixels: width x depth bits, rounded up
    std::size_t storedBytes = 0;  // the same with the fill that ends each row on a multiple of 4 bytes
    bool topDown = false;         // file rows from the top: they fill the picture from its last row back

    bool empty() const { return width == 0 || rows == 0; }
    bool packed() const { return bitsPerPixel < 8; }
    // A picture row: one index byte per pixel for packed rows, else the pixel bytes as stored.
    std::size_t pictureRowBytes() const { return packed() ? width : pixelBytes; }
    std::uint64_t offsetOfRow(std::size_t fileRow) const
    {
        return dataOffset + std::uint64_t(fileRow) * storedBytes;
    }
    // The picture row that file row `fileRow` becomes: pictures keep the
    // bottom row first.
    std::size_t pictureRowOf(std::size_t fileRow) const { return topDown ? rows - 1 - fileRow : fileRow; }
    // Just past the last pixel byte of a picture that is not empty: a file
    // must reach this far; the last row's fill bytes, which some writers
    // leave out, are not needed.
    std::uint64_t pixelsEnd() const { return offsetOfRow(rows - 1) + pixelBytes; }
};
