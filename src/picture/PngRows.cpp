// Row conversions after libspng: only the pixels a step delivered are
// touched, since an interlaced row is filled in up to four passes and must
// not have its earlier pixels converted twice. Whole rows, the common case,
// go through loops without a stride, which the compiler vectorises.
#include "picture/PngRows.h"

#include <cstring>

#include "gp32/VectorClones.h"
#include "picture/PackedIndices.h"

namespace {

// Where each Adam7 pass starts in a row and how far apart its pixels are.
constexpr std::size_t adam7First[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::size_t adam7Step[7] = {8, 8, 4, 4, 2, 2, 1};

template <std::size_t PixelBytes>
GP32_ALWAYS_INLINE void swapLoop(std::uint8_t* __restrict row, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t red = row[PixelBytes * i];
        row[PixelBytes * i] = row[PixelBytes * i + 2];
        row[PixelBytes * i + 2] = red;
    }
}

GP32_VECTOR_KERNEL(void, swapWholeRow3, (std::uint8_t* row, std::size_t count), (row, count), swapLoop<3>(row, count);)

GP32_VECTOR_KERNEL(void, swapWholeRow4, (std::uint8_t* row, std::size_t count), (row, count), swapLoop<4>(row, count);)

// One pixel of 16-bit samples; Keyed: alpha from the tRNS colour.
template <unsigned Channels, std::size_t PixelBytes, bool Keyed>
GP32_ALWAYS_INLINE void highBytesOf(const std::uint8_t* sample, const std::uint8_t* transparent,
                                    std::uint8_t* pixel)
{
    if constexpr (Channels <= 2) {
        pixel[0] = sample[0];
        pixel[1] = sample[0];
        pixel[2] = sample[0];
    } else {
        pixel[0] = sample[4];
        pixel[1] = sample[2];
        pixel[2] = sample[0];
    }
    if constexpr (PixelBytes == 4) {
        if constexpr (Channels == 2 || Channels == 4) {
            pixel[3] = sample[2 * Channels - 2];
        } else if constexpr (Keyed) {
            pixel[3] = std::memcmp(sample, transparent, 2 * Channels) == 0 ? 0 : 255;
        }
    }
}

template <unsigned Channels, std::size_t PixelBytes, bool Keyed>
GP32_ALWAYS_INLINE void highBytesLoop(const std::uint8_t* __restrict samples, const std::uint8_t* transparent,
                                      std::uint8_t* __restrict row, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        highBytesOf<Channels, PixelBytes, Keyed>(samples + 2 * Channels * i, transparent, row + PixelBytes * i);
}

// The kinds a file can hold: grey, grey with a tRNS colour, grey and alpha,
// RGB, RGB with a tRNS colour, RGBA.
enum class Kind16 { grey, greyKeyed, greyAlpha, rgb, rgbKeyed, rgba };

Kind16 kindOf(unsigned channels, bool keyed)
{
    switch (channels) {
    case 1:
        return keyed ? Kind16::greyKeyed : Kind16::grey;
    case 2:
        return Kind16::greyAlpha;
    case 3:
        return keyed ? Kind16::rgbKeyed : Kind16::rgb;
    default:
        return Kind16::rgba;
    }
}

// Inline, so that each copy of a kernel that calls it gets the loops
// compiled for its own target.
template <class Operation>
GP32_ALWAYS_INLINE void byKind(Kind16 kind, Operation operation)
{
    switch (kind) {
    case Kind16::grey:
        operation.template run<1, 3, false>();
        break;
    case Kind16::greyKeyed:
        operation.template run<1, 4, true>();
        break;
    case Kind16::greyAlpha:
        operation.template run<2, 4, false>();
        break;
    case Kind16::rgb:
        operation.template run<3, 3, false>();
        break;
    case Kind16::rgbKeyed:
        operation.template run<3, 4, true>();
        break;
    case Kind16::rgba:
        operation.template run<4, 4, false>();
        break;
    }
}

struct WholeRow {
    const std::uint8_t* samples;
    const std::uint8_t* transparent;
    std::uint8_t* row;
    std::size_t count;
    template <unsigned Channels, std::size_t PixelBytes, bool Keyed>
    GP32_ALWAYS_INLINE void run() const
    {
        highBytesLoop<Channels, PixelBytes, Keyed>(samples, transparent, row, count);
    }
};

GP32_VECTOR_KERNEL(void, highBytesOfWholeRow,
                   (Kind16 kind, const std::uint8_t* samples, const std::uint8_t* transparent, std::uint8_t* row,
                    std::size_t count),
                   (kind, samples, transparent, row, count), byKind(kind, WholeRow{samples, transparent, row, count});)

struct PassPixels {
    const std::uint8_t* samples;
    const std::uint8_t* transparent;
    std::uint8_t* row;
    const RowPixels& pixels;
    template <unsigned Channels, std::size_t PixelBytes, bool Keyed>
    void run() const
    {
        for (std::size_t x = pixels.first; x < pixels.width; x += pixels.step)
            highBytesOf<Channels, PixelBytes, Keyed>(samples + 2 * Channels * x, transparent, row + PixelBytes * x);
    }
};

}  // namespace

RowPixels rowPixels(bool interlaced, int pass, std::size_t width)
{
    if (!interlaced || pass < 0 || pass > 6)
        return {0, 1, width};
    return {adam7First[pass], adam7Step[pass], width};
}

void swapRedAndBlue(std::uint8_t* row, std::size_t pixelBytes, const RowPixels& pixels)
{
    if (pixels.step == 1 && pixelBytes == 3) {
        swapWholeRow3(row, pixels.width);
        return;
    }
    if (pixels.step == 1 && pixelBytes == 4) {
        swapWholeRow4(row, pixels.width);
        return;
    }
    for (std::size_t x = pixels.first; x < pixels.width; x += pixels.step) {
        std::uint8_t* pixel = row + x * pixelBytes;
        const std::uint8_t red = pixel[0];
        pixel[0] = pixel[2];
        pixel[2] = red;
    }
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

void takeHighBytes(const std::uint8_t* samples, unsigned channels, const std::uint8_t* transparent,
                   std::uint8_t* row, const RowPixels& pixels)
{
    const Kind16 kind = kindOf(channels, transparent != nullptr);
    if (pixels.step == 1)
        highBytesOfWholeRow(kind, samples, transparent, row, pixels.width);
    else
        byKind(kind, PassPixels{samples, transparent, row, pixels});
}
