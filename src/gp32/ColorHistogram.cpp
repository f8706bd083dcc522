// The exact statistics of the GP32 colour cells of a set of pixels.
#include "gp32/ColorHistogram.h"

#include <algorithm>
#include <new>

#include "gp32/PixelWords.h"

// Sums pixels by colour cell in two stages. Pixel runs go into packed pairs of 64-bit words, which
// settlePending() unpacks into the wider cells once the pairs have taken their limit of pixels or
// when the cells are read; a single weighted colour goes straight to its cell. Both ways share one
// total weight, tested before anything is added. The tables must have been allocated before pixels
// are added or cells read.
bool ColorHistogram::allocate()
{
    cells_.reset(new (std::nothrow) ColorCell[colorCellCount]);
    pending_.reset(new (std::nothrow) std::uint64_t[2 * (colorCellCount + 1)]());
    pendingPixels_ = 0;
    totalWeight_ = 0;
    sawTransparent_ = false;
    return !cells_ || !pending_;
}

template <int pixelBytes>
void ColorHistogram::countRun(const std::uint8_t* pixels, std::size_t count)
{
    // A block small enough for the first-level cache at a time: the cells
    // and the two additions of each pixel in loops simple enough for the
    // compiler to vectorise, then the additions themselves. A transparent
    // pixel adds nothing to the cell past the last, never read.
    constexpr std::size_t blockPixels = 256;
    std::uint32_t words[blockPixels];
    std::uint32_t cells[blockPixels];
    std::uint64_t weightRed[blockPixels];
    std::uint64_t greenBlue[blockPixels];
    std::uint64_t* const pending = pending_.get();
    std::uint64_t opaque = 0;
    for (std::size_t done = 0; done < count; done += blockPixels) {
        const std::size_t n = count - done < blockPixels ? count - done : blockPixels;
        pixelWords<pixelBytes>(pixels + pixelBytes * done, n, words);
        std::uint32_t seen = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t word = words[i];
            const bool counted = pixelBytes == 3 || opaqueWord(word);
            // Red 200, green 100, blue 50 falls in cell 25 << 10 | 12 << 5 | 6 = 25990, whose pair
            // starts at word 51980. Sending transparent pixels to a spare pair keeps the adding
            // loop free of branches.
            cells[i] = counted ? 2 * cellOfWord(word) : 2 * colorCellCount;
            weightRed[i] = std::uint64_t{1} << 32 | (word >> 16 & 255u);
            greenBlue[i] = std::uint64_t{word >> 8 & 255u} << 32 | (word & 255u);
            seen += counted ? 1u : 0u;
        }
        for (std::size_t i = 0; i < n; ++i) {
            pending[cells[i]] += weightRed[i];
            pending[cells[i] + 1] += greenBlue[i];
        }
        opaque += seen;
    }
    // Transparent pixels are included, which can only make the pairs settle early, not late.
    pendingPixels_ += count;
    totalWeight_ += opaque;
    sawTransparent_ = sawTransparent_ || opaque != count;
}

bool ColorHistogram::add(const std::uint8_t* pixels, std::size_t count, int pixelBytes)
{
    // The total stays within mostWeight, so this subtraction cannot wrap, while adding a huge
    // count to the total could.
    if (count > mostWeight - totalWeight_)
        return true;
    while (count > 0) {
        // Even 2^24 pixels of value 255 in one cell sum to 4,278,190,080, below 2^32, so red
        // cannot carry into the weight, nor blue into green.
        if (pendingPixels_ == mostPending)
            settlePending();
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
    // A weight may need more than 32 bits, so it bypasses the packed words; settling adds to the
    // cell and keeps this share.
    cell.weight += weight;
    cell.red += red * weight;
    cell.green += green * weight;
    cell.blue += blue * weight;
    totalWeight_ += weight;
    return false;
}

void ColorHistogram::settlePending() const
{
    if (pendingPixels_ == 0)
        return;
    std::uint64_t* const pending = pending_.get();
    // The spare pair past the last cell is neither unpacked nor cleared; its sums may wrap without
    // reaching a cell.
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
    settlePending();
    return cells_.get();
}
