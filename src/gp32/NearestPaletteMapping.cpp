// Held colours by the palette's own rule, the others by the nearest entry.
#include "gp32/NearestPaletteMapping.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gp32/DitherTargets.h"
#include "gp32/ErrorDiffusion.h"
#include "gp32/NearestEntry.h"
#include "gp32/PaletteLookup.h"
#include "gp32/UprightColors.h"

namespace {

// Without dithering, the scratch buffer holds this many pixels however large the picture is.
constexpr std::size_t chunkPixels = 4096;

// The pixels of one run, of `pixelBytes` bytes (see PixelWords.h).
template <int pixelBytes>
void mapRun(const std::uint8_t* pixels, std::size_t count, const PaletteLookup& lookup, NearestEntry& nearest,
            const EntryColor* shown, std::uint8_t* indices, MappingTotals& totals)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* pixel = pixels + pixelBytes * i;
        // Three-byte pixels have no alpha byte, so they count as opaque and pixel[3] is not read
        // for them.
        const unsigned alpha = pixelBytes == 4 ? pixel[3] : 255u;
        // Alpha 128 is still transparent and 129 is opaque. Skipped pixels leave the totals alone,
        // so the error covers opaque pixels only.
        if (alpha <= 128) {
            indices[i] = 0;
            continue;
        }
        const std::uint8_t blue = pixel[0], green = pixel[1], red = pixel[2];
        // The lookup comes before the search because it can answer with entry 0, when no other
        // entry holds the colour. The search starts at entry 1 in a palette of two or more and
        // would give a neighbour instead.
        const std::uint16_t held = lookup.entryOf(Gp32Encoding::encode(blue, green, red, 255));
        const std::uint8_t entry =
            held != PaletteLookup::none ? static_cast<std::uint8_t>(held) : nearest.nearest(red, green, blue);
        indices[i] = entry;
        ++totals.pixels;
        // Measured from the 8-bit source to the widened entry, so even a held colour adds error
        // where encoding dropped low bits.
        totals.squaredError += static_cast<std::uint64_t>(squaredDistance(shown[entry], red, green, blue));
    }
}

}  // namespace

// Takes all its buffers first, then maps either row by row with dithering or run by run without.
// Both ways add to the same totals, from which psnr is set only on success.
NearestMapping mapOntoNearestEntries(const Picture& picture, const SharedPalette& palette, const ColorKey& key,
                                     bool dither, PixelBuffer& indices, Psnr& psnr)
{
    const std::size_t width = static_cast<std::size_t>(picture.storedWidth());
    const std::size_t total = picture.pixelCount();
    // allocate() returns true on failure, so a buffer that already has the right size skips it and
    // keeps its memory.
    if (indices.size() != total && indices.allocate(total))
        return NearestMapping::noMemory;
    // Diffusion needs a whole row at a time. The minimum of 1 keeps the array from being empty at
    // width 0.
    const std::size_t scratchCount = dither ? std::max<std::size_t>(width, 1) : chunkPixels;
    std::unique_ptr<PixelColor[]> scratch(new (std::nothrow) PixelColor[scratchCount]);
    std::unique_ptr<NearestEntry> nearest(new (std::nothrow) NearestEntry);
    std::unique_ptr<PaletteLookup> lookup(new (std::nothrow) PaletteLookup(palette.entries, palette.entryCount));
    // The order matters: nearest is tested for null before allocate() is called through it, and
    // its tables must exist before reset() below.
    if (!scratch || !nearest || nearest->allocate() || !lookup)
        return NearestMapping::noMemory;
    nearest->reset(palette.entries, NearestEntry::firstOpaque(palette.entryCount), palette.entryCount);
    // Covers every index from 0, since the lookup may give entry 0. NearestEntry::colorOf() counts
    // from its first searched entry and cannot answer for that one.
    EntryColor shown[paletteEntryCount];
    for (int index = 0; index < paletteEntryCount; ++index) {
        const PixelColor color = decodeGp32Color(palette.entries[index]);
        shown[index] = EntryColor{color.red, color.green, color.blue};
    }

    MappingTotals totals;
    bool unreadable;
    if (dither) {
        ErrorDiffusion diffusion;
        if (diffusion.allocate(width))
            return NearestMapping::noMemory;
        PaletteTarget target(*nearest, 0, totals);
        std::uint8_t* const rows = indices.data();
        unreadable = forEachUprightRow(picture, key, scratch.get(), [&](const PixelColor* row, std::size_t y) {
            diffusion.row(row, target, rows + y * width);
        });
    } else {
        // Runs carry no position, so out advances by each run's length and the runs must arrive in
        // output order without gaps.
        std::uint8_t* out = indices.data();
        unreadable = forEachUprightRun(picture, key, scratch.get(), scratchCount,
                                       [&](const std::uint8_t* run, std::size_t count, int pixelBytes) {
                                           if (pixelBytes == 3)
                                               mapRun<3>(run, count, *lookup, *nearest, shown, out, totals);
                                           else
                                               mapRun<4>(run, count, *lookup, *nearest, shown, out, totals);
                                           out += count;
                                       });
    }
    if (unreadable)
        return NearestMapping::unreadable;
    psnr = psnrOf(totals.squaredError, totals.pixels);
    return NearestMapping::mapped;
}
