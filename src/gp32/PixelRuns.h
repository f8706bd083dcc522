// The pixels of a block of rows as runs of pixels stored one after another:
// the whole block at once when its rows lie end to end, else row by row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/OrientedRows.h"

// Calls run(pixels, count) for each run, in output order.
template <typename Run>
void forEachRun(const RowBlock& block, std::size_t rowBytes, std::size_t pixelsPerRow, Run&& run)
{
    if (block.stride == static_cast<std::ptrdiff_t>(rowBytes)) {
        run(block.first, block.count * pixelsPerRow);
        return;
    }
    for (std::size_t k = 0; k < block.count; ++k)
        run(block.first + static_cast<std::ptrdiff_t>(k) * block.stride, pixelsPerRow);
}
