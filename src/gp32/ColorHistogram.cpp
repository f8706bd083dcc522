// The exact statistics of the GP32 colour cells of a set of pixels.
#include "gp32/ColorHistogram.h"

#include <algorithm>
#include <new>

#include "gp32/PixelWords.h"

bool ColorHistogram::allocate()
{
    cells_.reset(new (std::nothrow) ColorCell[colorCellCount]);
    pending_.reset(new (std::nothrow) std::uint64_t[2 * colorCellCount]());
    pendingPixels_ = 0;
    totalWeight_ = 0;
    sawTransparent_ = false;
    return !cells_ || !pending_;
}

template <int pixelBytes>
void ColorHistogram::countRun(const std::uint8_t* pixels, std::size_t count)
{
    constexpr std::size_t blockPixels = 256;
    std::uint32_t words[blockPixels];
    std::uint64_t* const pending = pending_.get();
    std::uint64_t opaque = 0;
    bool transparent = false;
    for (std::size_t done = 0; done < count; done += blockPixels) {
        const std::size_t n = count - done < blockPixels ? count - done : blockPixels;
        pixelWords<pixelBytes>(pixels + pixelBytes * done, n, words);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t word = words[i];
            if (!opaqueWord(word)) {
                transparent = true;
                continue;
            }
            std::uint64_t* const at = pending + 2 * cellOfWord(word);
            at[0] += std::uint64_t{1} << 32 | (word >> 16 & 255u);
            at[1] += std::uint64_t{word >> 8 & 255u} << 32 | (word & 255u);
            ++opaque;
        }
    }
    pendingPixels_ += count;
    totalWeight_ += opaque;
    sawTransparent_ = sawTransparent_ || transparent;
}

bool ColorHistogram::add(const std::uint8_t* pixels, std::size_t count, int pixelBytes)
{
    if (count > mostWeight - totalWeight_)
        return true;
    while (count > 0) {
        if (pendingPixels_ == mostPending)
            empty();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, mostPending - pendingPixels_));
        if (pixelBytes == 3)
            countRun<3>(pixels, n);
        else
            countRun<4>(pixels, n);
        pixels += n * static_cast<std::size_t>(pixelBytes);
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
