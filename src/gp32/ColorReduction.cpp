// The reduction of one picture: two passes over its rows, the histogram's
// then the mapping's, with the index bytes the only buffer of its size.
#include "gp32/ColorReduction.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gp32/ColorHistogram.h"
#include "gp32/DitherTargets.h"
#include "gp32/ErrorDiffusion.h"
#include "gp32/NearestEntry.h"
#include "gp32/UprightColors.h"

namespace {

// Colours decoded at once where the stored bytes cannot be read as they
// are: small enough for the first-level cache.
constexpr std::size_t chunkPixels = 4096;

}  // namespace

Reduction reducePicture(const Picture& picture, const ColorKey& key, int mostEntries, bool dither,
                        ReducedPicture& result)
{
    const std::size_t width = static_cast<std::size_t>(picture.storedWidth());
    const std::size_t total = picture.pixelCount();
    if (result.indices.size() != total && result.indices.allocate(total))
        return Reduction::noMemory;
    // A row whole for the diffusion; the tables are a few MiB, whatever the
    // picture.
    const std::size_t scratchCount = dither ? std::max<std::size_t>(width, 1) : chunkPixels;
    std::unique_ptr<PixelColor[]> scratch(new (std::nothrow) PixelColor[scratchCount]);
    std::unique_ptr<ColorHistogram> histogram(new (std::nothrow) ColorHistogram);
    std::unique_ptr<NearestEntry> nearest(new (std::nothrow) NearestEntry);
    if (!scratch || !histogram || histogram->allocate() || !nearest || nearest->allocate())
        return Reduction::noMemory;

    bool full = false;
    if (forEachUprightRun(picture, key, scratch.get(), scratchCount,
                          [&](const std::uint8_t* run, std::size_t count, int pixelBytes) {
                              full = histogram->add(run, count, pixelBytes) || full;
                          }))
        return Reduction::unreadable;
    // No one picture comes near the histogram's limit; said as memory all
    // the same.
    if (full || choosePalette(*histogram, mostEntries, histogram->sawTransparent(), result.chosen))
        return Reduction::noMemory;
    histogram.reset();

    const ChosenPalette& chosen = result.chosen;
    nearest->reset(chosen.palette, chosen.firstColor, chosen.entryCount);
    MappingTotals totals;
    std::uint8_t* const indices = result.indices.data();
    bool unreadable;
    if (dither) {
        ErrorDiffusion diffusion;
        if (diffusion.allocate(width))
            return Reduction::noMemory;
        PaletteTarget target(*nearest, 0, totals);
        unreadable = forEachUprightRow(picture, key, scratch.get(), [&](const PixelColor* row, std::size_t y) {
            diffusion.row(row, target, indices + y * width);
        });
    } else {
        std::uint8_t* out = indices;
        unreadable = forEachUprightRun(picture, key, scratch.get(), scratchCount,
                                       [&](const std::uint8_t* run, std::size_t count, int pixelBytes) {
                                           nearest->mapRun(run, count, pixelBytes, out, 0, totals);
                                           out += count;
                                       });
    }
    if (unreadable)
        return Reduction::unreadable;
    result.psnr = psnrOf(totals.squaredError, totals.pixels);
    return Reduction::reduced;
}
