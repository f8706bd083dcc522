// Where each output pixel comes from, and its colour, worked out pixel by
// pixel as plainly as the definitions read: the reference the block-wise
// code of the program is held to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/PixelColor.h"
#include "picture/Orientation.h"
#include "picture/Picture.h"

// The stored row and column of output pixel (row, column) through
// `orientation`, over a stored picture of storedWidth x storedHeight.
inline void storedPlace(const Orientation& orientation, std::size_t row, std::size_t column, std::size_t storedWidth,
                        std::size_t storedHeight, std::size_t& storedRow, std::size_t& storedColumn)
{
    storedRow = orientation.transposed ? column : row;
    storedColumn = orientation.transposed ? row : column;
    if (orientation.rowsReversed)
        storedRow = storedHeight - 1 - storedRow;
    if (orientation.columnsReversed)
        storedColumn = storedWidth - 1 - storedColumn;
}

// The colour of pixel (row, column) of the picture as it is to be written,
// through its orientation; its rows must be in memory.
inline PixelColor colorAt(const Picture& picture, std::int32_t row, std::int32_t column)
{
    std::size_t storedRow = 0;
    std::size_t storedColumn = 0;
    storedPlace(picture.orientation, static_cast<std::size_t>(row), static_cast<std::size_t>(column),
                static_cast<std::size_t>(picture.storedWidth()), static_cast<std::size_t>(picture.storedHeight()),
                storedRow, storedColumn);
    const std::size_t offset =
        storedRow * picture.rowBytes() + storedColumn * static_cast<std::size_t>(picture.bytesPerPixel);
    return colorAt(picture.format(), picture.pixels.data() + offset);
}
