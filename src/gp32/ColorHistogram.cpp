// The exact statistics of the GP32 colour cells of a set of pixels.
#include "gp32/ColorHistogram.h"

#include <algorithm>
#include <new>

bool ColorHistogram::allocate()
{
    cells_.reset(new (std::nothrow) ColorCell[colorCellCount]);
    pending_.reset(new (std::nothrow) std::uint64_t[2 * colorCellCount]());
    pendingPixels_ = 0;
    totalWeight_ = 0;
    sawTransparent_ = false;
    return !cells_ || !pending_;
}

bool ColorHistogram::add(const PixelColor* pixels, std::size_t count)
{
    if (count > mostWeight - totalWeight_)
        return true;
    std::uint64_t* const pending = pending_.get();
    while (count > 0) {
        if (pendingPixels_ == mostPending)
            empty();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, mostPending - pendingPixels_));
        std::uint64_t opaque = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const PixelColor pixel = pixels[i];
            if (pixel.alpha <= 128) {
                sawTransparent_ = true;
                continue;
            }
            std::uint64_t* const at = pending + 2 * cellOf(pixel.red, pixel.green, pixel.blue);
            at[0] += std::uint64_t{1} << 32 | pixel.red;
            at[1] += std::uint64_t{pixel.green} << 32 | pixel.blue;
            ++opaque;
        }
        pendingPixels_ += n;
        totalWeight_ += opaque;
        pixels += n;
        count -= n;
    }
    return false;
}

bool ColorHistogram::add(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint64_t weight)
{
    if (weight > mostWeight - totalWeight_)
        return true;
    ColorCell& cell = cells_[static_cast<std::size_t>(cellOf(red, green, blue))];
    cell.weight += weight;
    cell.red += red * weight;
    cell.green += green * weight;
    cell.blue += blue * weight;
    totalWeight_ += weight;
    return false;
}

void ColorHistogram::empty() const
{
    if (pendingPixels_ == 0)
        return;
    std::uint64_t* const pending = pending_.get();
    for (int index = 0; index < colorCellCount; ++index) {
        std::uint64_t* const at = pending + 2 * index;
        if ((at[0] | at[1]) == 0)
            continue;
        ColorCell& cell = cells_[static_cast<std::size_t>(index)];
        cell.weight += at[0] >> 32;
        cell.red += at[0] & 0xFFFFFFFFu;
        cell.green += at[1] >> 32;
        cell.blue += at[1] & 0xFFFFFFFFu;
        at[0] = at[1] = 0;
    }
    pendingPixels_ = 0;
}

const ColorCell* ColorHistogram::cells() const
{
    empty();
    return cells_.get();
}
