// Output rows through an orientation: kept rows are handed out where they
// lie (in reverse with a negative stride), mirrored rows are copied reversed
// into a small buffer, and transposed rows are gathered from the stored
// picture a few dozen at a time.
#include "picture/OrientedRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// Room for the rows of one block: large enough that a block costs little
// beside its pixels, small enough to stay in the second-level cache.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// A transposed block gathers up to this many output rows at once, written a
// pixel at a time side by side. Rows a multiple of 1 KiB apart all fall into
// a few cache sets, which cannot hold 64 of them: there 16 rows at a time run
// about twice as fast, and 64 is faster everywhere else.
constexpr std::size_t manyRows = 64;
constexpr std::size_t fewRows = 16;
constexpr std::size_t crowdingStride = 1024;

// Pixel sizes 1 to 4 are copied as fixed-size blocks, which the compiler
// turns into single loads and stores; 0 stands for any other size.
template <std::size_t FixedBytes>
inline void copyPixel(std::uint8_t* to, const std::uint8_t* from, std::size_t pixelBytes)
{
    std::memcpy(to, from, FixedBytes != 0 ? FixedBytes : pixelBytes);
}

template <class Operation>
void bySize(std::size_t pixelBytes, Operation operation)
{
    switch (pixelBytes) {
    case 1:
        operation(std::integral_constant<std::size_t, 1>{});
        break;
    case 2:
        operation(std::integral_constant<std::size_t, 2>{});
        break;
    case 3:
        operation(std::integral_constant<std::size_t, 3>{});
        break;
    case 4:
        operation(std::integral_constant<std::size_t, 4>{});
        break;
    default:
        operation(std::integral_constant<std::size_t, 0>{});
        break;
    }
}

template <std::size_t FixedBytes>
void mirrorRows(const std::uint8_t* from, std::ptrdiff_t stride, std::size_t count, std::size_t width,
                std::size_t pixelBytes, std::uint8_t* to)
{
    const std::size_t step = FixedBytes != 0 ? FixedBytes : pixelBytes;
    const std::size_t rowBytes = width * step;
    for (std::size_t row = 0; row < count; ++row, from += stride, to += rowBytes) {
        const std::uint8_t* pixel = from + rowBytes;
        for (std::size_t column = 0; column < width; ++column) {
            pixel -= step;
            copyPixel<FixedBytes>(to + column * step, pixel, step);
        }
    }
}

// Output rows [firstRow, firstRow + count) of a transposed orientation: output
// row j is stored column c(j), and its pixel i comes from stored row r(i).
// Each stored row gives `count` neighbouring pixels, one to each output row.
template <std::size_t FixedBytes>
void gatherColumns(const std::uint8_t* stored, std::size_t storedWidth, std::size_t storedHeight,
                   std::size_t pixelBytes, Orientation orientation, std::size_t firstRow, std::size_t count,
                   std::uint8_t* to)
{
    const std::size_t step = FixedBytes != 0 ? FixedBytes : pixelBytes;
    const std::size_t storedRowBytes = storedWidth * step;
    const std::size_t outRowBytes = storedHeight * step;
    const std::ptrdiff_t along = orientation.columnsReversed ? -static_cast<std::ptrdiff_t>(step)
                                                              : static_cast<std::ptrdiff_t>(step);
    const std::size_t firstColumn = orientation.columnsReversed ? storedWidth - 1 - firstRow : firstRow;
    for (std::size_t i = 0; i < storedHeight; ++i) {
        const std::size_t storedRow = orientation.rowsReversed ? storedHeight - 1 - i : i;
        const std::uint8_t* pixel = stored + storedRow * storedRowBytes + firstColumn * step;
        std::uint8_t* target = to + i * step;
        for (std::size_t k = 0; k < count; ++k, pixel += along, target += outRowBytes)
            copyPixel<FixedBytes>(target, pixel, step);
    }
}

}  // namespace

bool RowsInMemory::fetch(std::size_t first, std::size_t /*count*/, const std::uint8_t*& rows,
                         std::ptrdiff_t& stride)
{
    rows = bytes_ + first * rowBytes_;
    stride = static_cast<std::ptrdiff_t>(rowBytes_);
    return false;
}

OrientedRows::OrientedRows(StoredRows& stored, std::size_t storedWidth, std::size_t storedHeight,
                           std::size_t pixelBytes, Orientation orientation)
    : stored_(stored),
      storedWidth_(storedWidth),
      storedHeight_(storedHeight),
      pixelBytes_(pixelBytes),
      orientation_(orientation)
{
}

bool OrientedRows::reserveScratch(std::size_t bytes)
{
    if (scratchBytes_ >= bytes)
        return false;
    scratch_.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!scratch_) {
        scratchBytes_ = 0;
        std::printf("ERREUR : m\xE9moire insuffisante pour tourner l'image (%zux%zu).\n", width(), height());
        return true;
    }
    scratchBytes_ = bytes;
    return false;
}

bool OrientedRows::next(RowBlock& block)
{
    block = RowBlock{};
    // Rows without bytes (width 0, or depth 0) are still rows: the C text
    // gives each its comment.
    if (nextRow_ >= height())
        return false;
    if (rowBytes() == 0) {
        static const std::uint8_t nothing = 0;
        block = RowBlock{&nothing, 0, height() - nextRow_};
        nextRow_ = height();
        return false;
    }
    return orientation_.transposed ? nextTransposed(block) : nextKept(block);
}

bool OrientedRows::nextKept(RowBlock& block)
{
    const std::size_t rowBytes = this->rowBytes();
    std::size_t count = std::min(height() - nextRow_, stored_.rowsPerFetch());
    if (orientation_.columnsReversed)
        count = std::min(count, std::max<std::size_t>(1, blockBytes / rowBytes));
    // Output rows [nextRow_, nextRow_ + count) are stored rows
    // [first, first + count), in that order or, with rows reversed, backwards.
    const std::size_t first = orientation_.rowsReversed ? storedHeight_ - nextRow_ - count : nextRow_;
    const std::uint8_t* rows = nullptr;
    std::ptrdiff_t stride = 0;
    if (stored_.fetch(first, count, rows, stride))
        return true;
    if (orientation_.rowsReversed) {
        rows += static_cast<std::ptrdiff_t>(count - 1) * stride;
        stride = -stride;
    }
    if (orientation_.columnsReversed) {
        if (reserveScratch(count * rowBytes))
            return true;
        std::uint8_t* to = scratch_.get();
        const std::size_t width = storedWidth_;
        const std::size_t pixelBytes = pixelBytes_;
        bySize(pixelBytes_, [&](auto fixed) {
            mirrorRows<decltype(fixed)::value>(rows, stride, count, width, pixelBytes, to);
        });
        rows = to;
        stride = static_cast<std::ptrdiff_t>(rowBytes);
    }
    block = RowBlock{rows, stride, count};
    nextRow_ += count;
    return false;
}

bool OrientedRows::nextTransposed(RowBlock& block)
{
    const std::size_t rowBytes = this->rowBytes();
    const std::size_t storedRowBytes = storedWidth_ * pixelBytes_;
    const bool crowded = rowBytes % crowdingStride == 0 || storedRowBytes % crowdingStride == 0;
    const std::size_t count = std::min({height() - nextRow_, crowded ? fewRows : manyRows,
                                        std::max<std::size_t>(1, 4 * blockBytes / rowBytes)});
    if (reserveScratch(count * rowBytes))
        return true;
    const std::uint8_t* stored = nullptr;
    std::ptrdiff_t stride = 0;
    if (stored_.fetch(0, storedHeight_, stored, stride))
        return true;
    std::uint8_t* to = scratch_.get();
    const std::size_t firstRow = nextRow_;
    bySize(pixelBytes_, [&](auto fixed) {
        gatherColumns<decltype(fixed)::value>(stored, storedWidth_, storedHeight_, pixelBytes_, orientation_,
                                              firstRow, count, to);
    });
    block = RowBlock{to, static_cast<std::ptrdiff_t>(rowBytes), count};
    nextRow_ += count;
    return false;
}
