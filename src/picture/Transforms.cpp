// Flips, quarter turns and the transform step.
#include "picture/Transforms.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "console/Console.h"

namespace {

// A quarter turn reads one buffer along its rows and the other down its
// columns. Walking both in square tiles keeps the tile's rows of each in the
// cache until the tile is done, instead of missing on every pixel of the
// column side. 64 rows of 64 pixels of up to 4 bytes are 16 KiB per buffer.
// Rows a multiple of 1 KiB apart (power-of-two widths) all fall into a few
// cache sets, which cannot hold 64 of them: there 16-pixel tiles turn an
// 8192 x 8192 picture about twice as fast, and 64 is faster everywhere else.
constexpr std::size_t largeTileSide = 64;
constexpr std::size_t smallTileSide = 16;
constexpr std::size_t crowdingStride = 1024;

std::size_t tileSideFor(std::size_t oldRowBytes, std::size_t newRowBytes)
{
    const bool crowded = oldRowBytes % crowdingStride == 0 || newRowBytes % crowdingStride == 0;
    return crowded ? smallTileSide : largeTileSide;
}

// Pixel sizes 1 to 4 are copied as fixed-size blocks, which the compiler turns
// into single loads and stores; `FixedBytes` 0 stands for any other size,
// copied with the run-time `pixelBytes`.
template <std::size_t FixedBytes>
constexpr std::size_t pixelStep(std::size_t pixelBytes)
{
    return FixedBytes != 0 ? FixedBytes : pixelBytes;
}

template <std::size_t FixedBytes>
void swapPixels(std::uint8_t* first, std::uint8_t* second, std::size_t pixelBytes)
{
    if constexpr (FixedBytes != 0) {
        std::uint8_t held[FixedBytes];
        std::memcpy(held, first, FixedBytes);
        std::memcpy(first, second, FixedBytes);
        std::memcpy(second, held, FixedBytes);
    } else {
        std::swap_ranges(first, first + pixelBytes, second);
    }
}

template <std::size_t FixedBytes>
void mirrorRows(std::uint8_t* bytes, std::size_t width, std::size_t height, std::size_t pixelBytes)
{
    const std::size_t step = pixelStep<FixedBytes>(pixelBytes);
    const std::size_t rowBytes = width * step;
    const std::size_t pairs = width / 2;
    for (std::size_t row = 0; row < height; ++row) {
        std::uint8_t* left = bytes + row * rowBytes;
        std::uint8_t* right = left + rowBytes - step;
        for (std::size_t c = 0; c < pairs; ++c, left += step, right -= step)
            swapPixels<FixedBytes>(left, right, step);
    }
}

// Fills `to` (new width `oldHeight`, new height `oldWidth`) so that new pixel
// (j, i) is old pixel sourceOf(j, i), tile by tile. Within a tile the new
// buffer is written along its rows and the old one read down a column.
template <std::size_t FixedBytes, class SourceOf>
void turnInTiles(const std::uint8_t* from, std::uint8_t* to, std::size_t oldWidth, std::size_t oldHeight,
                 std::size_t pixelBytes, SourceOf sourceOf)
{
    const std::size_t step = pixelStep<FixedBytes>(pixelBytes);
    const std::size_t newWidth = oldHeight;
    const std::size_t newHeight = oldWidth;
    const std::size_t tileSide = tileSideFor(oldWidth * step, newWidth * step);
    for (std::size_t rowStart = 0; rowStart < newHeight; rowStart += tileSide) {
        const std::size_t rowEnd = std::min(newHeight, rowStart + tileSide);
        for (std::size_t columnStart = 0; columnStart < newWidth; columnStart += tileSide) {
            const std::size_t columnEnd = std::min(newWidth, columnStart + tileSide);
            for (std::size_t j = rowStart; j < rowEnd; ++j) {
                std::uint8_t* target = to + (j * newWidth + columnStart) * step;
                for (std::size_t i = columnStart; i < columnEnd; ++i, target += step)
                    std::memcpy(target, from + sourceOf(j, i) * step, step);
            }
        }
    }
}

enum class Turn { left, right };

template <std::size_t FixedBytes>
void turn(Turn sense, const std::uint8_t* from, std::uint8_t* to, std::size_t oldWidth, std::size_t oldHeight,
          std::size_t pixelBytes)
{
    // Both senses are given as lambdas so that each gets its own inner loop,
    // with the index formula known to the compiler.
    if (sense == Turn::left)
        turnInTiles<FixedBytes>(from, to, oldWidth, oldHeight, pixelBytes,
                                [oldWidth](std::size_t j, std::size_t i) { return i * oldWidth + (oldWidth - 1 - j); });
    else
        turnInTiles<FixedBytes>(from, to, oldWidth, oldHeight, pixelBytes,
                                [oldWidth, oldHeight](std::size_t j, std::size_t i) {
                                    return (oldHeight - 1 - i) * oldWidth + j;
                                });
}

// Chooses the copy specialised for the pixel size.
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

// A quarter turn into a second buffer as large as the first. A depth-0
// picture has no bytes, whatever its dimensions, so only they change.
bool turnPicture(Picture& picture, Turn sense)
{
    if (picture.pixels.size() == 0) {
        std::swap(picture.width, picture.height);
        return false;
    }
    PixelBuffer turned;
    if (!turned.allocate(picture.pixels.size())) {
        say("ERREUR : m\xE9moire insuffisante pour tourner l'image (%dx%d).\n", picture.width,
            picture.height);
        return true;
    }
    const std::size_t oldWidth = static_cast<std::size_t>(picture.width);
    const std::size_t oldHeight = static_cast<std::size_t>(picture.height);
    const std::size_t pixelBytes = static_cast<std::size_t>(picture.bytesPerPixel);
    const std::uint8_t* from = picture.pixels.data();
    std::uint8_t* to = turned.data();
    bySize(pixelBytes, [&](auto fixedBytes) {
        turn<decltype(fixedBytes)::value>(sense, from, to, oldWidth, oldHeight, pixelBytes);
    });
    picture.pixels = std::move(turned);  // releases the old buffer
    std::swap(picture.width, picture.height);
    return false;
}

}  // namespace

void Picture::flipX()
{
    if (pixels.size() == 0 || width < 2)
        return;
    const std::size_t pixelBytes = static_cast<std::size_t>(bytesPerPixel);
    std::uint8_t* bytes = pixels.data();
    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t rows = static_cast<std::size_t>(height);
    bySize(pixelBytes, [&](auto fixedBytes) {
        mirrorRows<decltype(fixedBytes)::value>(bytes, columns, rows, pixelBytes);
    });
}

void Picture::flipY()
{
    if (pixels.size() == 0 || height < 2)
        return;
    const std::size_t bytesPerRow = rowBytes();
    const std::size_t rows = static_cast<std::size_t>(height);
    std::uint8_t* bytes = pixels.data();
    for (std::size_t row = 0; row < rows / 2; ++row) {
        std::uint8_t* top = bytes + row * bytesPerRow;
        std::swap_ranges(top, top + bytesPerRow, bytes + (rows - 1 - row) * bytesPerRow);
    }
}

bool Picture::rotateLeft()
{
    return turnPicture(*this, Turn::left);
}

bool Picture::rotateRight()
{
    return turnPicture(*this, Turn::right);
}

bool applyTransformList(Picture& picture, const char* transformList)
{
    if (transformList == nullptr) {
        picture.flipY();
        return false;
    }
    for (const char* letter = transformList; *letter != '\0'; ++letter) {
        switch (*letter) {
        case 'L':
        case 'l':
            if (picture.rotateLeft())
                return true;
            break;
        case 'R':
        case 'r':
            if (picture.rotateRight())
                return true;
            break;
        case 'X':
        case 'x':
            picture.flipX();
            break;
        case 'Y':
        case 'y':
            picture.flipY();
            break;
        default:
            break;
        }
    }
    return false;
}
