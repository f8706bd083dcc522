// The rows of a view a block at a time, and the pixels of a block as runs of
// pixels stored one after another: the whole block at once when its rows lie
// end to end, else row by row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/OrientedRows.h"
#include "picture/PictureView.h"

// Calls each(block) for every block of the view's rows in output order, as
// long as keepGoing() says so. True when the rows could not be had (message
// printed). A block may lie in a mapped file: each() then runs under the
// view's guard, which stops it part way if the file is cut short, so it must
// hold nothing that needs a destructor.
template <typename KeepGoing, typename Each>
[[nodiscard]] bool forEachBlock(PictureView& view, KeepGoing&& keepGoing, Each&& each)
{
    for (RowBlock block; keepGoing();) {
        if (view.next(block))
            return true;
        if (block.count == 0)
            break;
        auto work = [&] { each(block); };
        if (view.read([](void* context) { (*static_cast<decltype(work)*>(context))(); }, &work))
            return true;
    }
    return false;
}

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
