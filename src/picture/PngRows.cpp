// Row conversions after libspng: only the pixels a step delivered are
// touched, since an interlaced row is filled in up to four passes and must
// not have its earlier pixels converted twice.
#include "picture/PngRows.h"

#include <utility>

#include "picture/PackedIndices.h"

namespace {

// Where each Adam7 pass starts in a row and how far apart its pixels are.
constexpr std::size_t adam7First[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::size_t adam7Step[7] = {8, 8, 4, 4, 2, 2, 1};

}  // namespace

RowPixels rowPixels(bool interlaced, int pass, std::size_t width)
{
    if (!interlaced || pass < 0 || pass > 6)
        return {0, 1, width};
    return {adam7First[pass], adam7Step[pass], width};
}

void swapRedAndBlue(std::uint8_t* row, std::size_t pixelBytes, const RowPixels& pixels)
{
    if (pixels.step == 1) {
        // The common case, a whole row: one plain loop the compiler unrolls.
        std::uint8_t* end = row + pixels.width * pixelBytes;
        for (std::uint8_t* pixel = row; pixel != end; pixel += pixelBytes)
            std::swap(pixel[0], pixel[2]);
        return;
    }
    for (std::size_t x = pixels.first; x < pixels.width; x += pixels.step)
        std::swap(row[x * pixelBytes], row[x * pixelBytes + 2]);
}

void unpackIndices(const std::uint8_t* packed, unsigned bitDepth, std::uint8_t* row, const RowPixels& pixels)
{
    // A whole row is packed as a bitmap packs it.
    if (pixels.step == 1) {
        unpackIndices(packed, row, pixels.width, static_cast<int>(bitDepth));
        return;
    }
    const unsigned mask = (1u << bitDepth) - 1;
    const unsigned perByte = 8 / bitDepth;
    for (std::size_t x = pixels.first; x < pixels.width; x += pixels.step) {
        const unsigned shift = 8 - bitDepth * (1 + static_cast<unsigned>(x % perByte));
        row[x] = static_cast<std::uint8_t>((packed[x / perByte] >> shift) & mask);
    }
}
