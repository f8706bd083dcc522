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

#include "messages/Messages.h"

namespace {

// Room for the rows of one block: large enough that a block costs little
// beside its pixels, small enough to stay in the second-level cache.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// A transposed block gathers up to this many output rows at once, through
// tiles of as many stored rows: 16 KiB at 4 bytes a pixel.
constexpr std::size_t blockRows = 64;
constexpr std::size_t tileRows = 64;
constexpr std::size_t slackBytes = 8;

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
// A tile of stored rows is first copied, the block's stretch of each, into a
// small buffer that stays in the first-level cache; the output rows are then
// written from it in order. Both the stored rows and the output rows are
// walked along, never down, so that no two of them fight over a cache set
// whatever their widths.
template <std::size_t FixedBytes>
void gatherColumns(const std::uint8_t* stored, std::ptrdiff_t storedStride, std::size_t storedWidth,
                   std::size_t storedHeight, std::size_t pixelBytes, Orientation orientation, std::size_t firstRow,
                   std::size_t count, std::uint8_t* to, std::uint8_t* tile)
{
    const std::size_t step = FixedBytes != 0 ? FixedBytes : pixelBytes;
    const std::size_t outRowBytes = storedHeight * step;
    const std::size_t stretchBytes = count * step;
    // The block's columns, from the lowest stored column.
    const std::size_t lowColumn = orientation.columnsReversed ? storedWidth - firstRow - count : firstRow;
    for (std::size_t iStart = 0; iStart < storedHeight; iStart += tileRows) {
        const std::size_t iCount = std::min(tileRows, storedHeight - iStart);
        for (std::size_t i = 0; i < iCount; ++i) {
            const std::size_t storedRow = orientation.rowsReversed ? storedHeight - 1 - (iStart + i) : iStart + i;
            std::memcpy(tile + i * stretchBytes,
                        stored + static_cast<std::ptrdiff_t>(storedRow) * storedStride + lowColumn * step, stretchBytes);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t inStretch = orientation.columnsReversed ? count - 1 - k : k;
            const std::uint8_t* pixel = tile + inStretch * step;
            std::uint8_t* target = to + k * outRowBytes + iStart * step;
            if constexpr (FixedBytes == 3) {
                // Four bytes at a time, each store's last byte overwritten by
                // the next pixel; the last pixel exactly, since what follows it
                // may be written already. Loads may read a byte past the tile.
                for (std::size_t i = 0; i + 1 < iCount; ++i, pixel += stretchBytes, target += 3)
                    std::memcpy(target, pixel, 4);
                std::memcpy(target, pixel, 3);
            } else {
                for (std::size_t i = 0; i < iCount; ++i, pixel += stretchBytes, target += step)
                    copyPixel<FixedBytes>(target, pixel, step);
            }
        }
    }
}

}  // namespace

bool RowsInMemory::fetch(std::size_t first, std::size_t /*count*/, const std::uint8_t*& rows,
                         std::ptrdiff_t& stride)
{
    rows = bytes_ + static_cast<std::ptrdiff_t>(first) * stride_;
    stride = stride_;
    return false;
}

OrientedRows::OrientedRows(RowSource& stored, std::size_t storedWidth, std::size_t storedHeight,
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
        messages::noMemoryForTurn(width(), height());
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
        auto mirror = [&] {
            bySize(pixelBytes, [&](auto fixed) {
                mirrorRows<decltype(fixed)::value>(rows, stride, count, width, pixelBytes, to);
            });
        };
        if (stored_.read([](void* context) { (*static_cast<decltype(mirror)*>(context))(); }, &mirror))
            return true;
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
    // Fewer rows at once when they are very long (a turned picture a million
    // rows high), so that the block stays a few MiB.
    const std::size_t rowsAtOnce = std::min(blockRows, std::max<std::size_t>(1, 4 * blockBytes / rowBytes));
    const std::size_t count = std::min(height() - nextRow_, rowsAtOnce);
    // The block's rows and the tile they are gathered through, with a few
    // bytes of slack for the 3-byte pixels read 4 bytes at a time.
    const std::size_t blockArea = rowsAtOnce * rowBytes;
    const std::size_t tileBytes = tileRows * rowsAtOnce * pixelBytes_ + slackBytes;
    if (reserveScratch(blockArea + tileBytes))
        return true;
    const std::uint8_t* stored = nullptr;
    std::ptrdiff_t stride = 0;
    if (stored_.fetch(0, storedHeight_, stored, stride))
        return true;
    std::uint8_t* to = scratch_.get();
    std::uint8_t* tile = to + blockArea;
    const std::size_t firstRow = nextRow_;
    auto gather = [&] {
        bySize(pixelBytes_, [&](auto fixed) {
            gatherColumns<decltype(fixed)::value>(stored, stride, storedWidth_, storedHeight_, pixelBytes_,
                                                  orientation_, firstRow, count, to, tile);
        });
    };
    if (stored_.read([](void* context) { (*static_cast<decltype(gather)*>(context))(); }, &gather))
        return true;
    block = RowBlock{to, static_cast<std::ptrdiff_t>(rowBytes), count};
    nextRow_ += count;
    return false;
}
