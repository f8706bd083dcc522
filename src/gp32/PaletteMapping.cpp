// Every pixel's entry, looked up by its GP32 colour.
#include "gp32/PaletteMapping.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "gp32/PaletteLookup.h"
#include "gp32/PixelColor.h"
#include "gp32/PixelEncoder.h"
#include "gp32/PixelRuns.h"

namespace {

// Small enough that the words stay in the first-level cache between the
// encoder and the lookups.
constexpr std::size_t chunkPixels = 4096;

}  // namespace

// Encodes each run in chunks, clears the flag of keyed pixels, then looks every word up. The first
// miss stops the work, and the palette is copied into result only after every pixel has found its
// entry.
Mapping mapOntoPalette(PictureView& view, const SharedPalette& palette, const ColorKey& key, IndexedPicture& result,
                       UnmatchedPixel& unmatched)
{
    const std::size_t width = static_cast<std::size_t>(view.width());
    const std::size_t total = width * static_cast<std::size_t>(view.height());
    if (result.indices.allocate(total))
        return Mapping::noMemory;
    const PaletteLookup lookup(palette.entries, palette.entryCount);
    const PixelFormat& format = view.format();
    const PixelEncoder<Gp32Encoding> encoder(format);
    const std::size_t pixelBytes = static_cast<std::size_t>(format.bytesPerPixel);
    std::uint8_t* const indices = result.indices.data();
    std::size_t mapped = 0;  // pixels given their index so far, in output order
    bool missed = false;
    Gp32Color words[chunkPixels];
    auto mapRun = [&](const std::uint8_t* pixels, std::size_t count) {
        for (std::size_t start = 0; start < count && !missed; start += chunkPixels) {
            const std::size_t n = std::min(chunkPixels, count - start);
            // The encoder numbers words from 0 within the chunk, so words[i] belongs to source
            // pixel start + i of the run.
            encoder.encode(pixels + start * pixelBytes, n, [&words](std::size_t i, Gp32Color word) { words[i] = word; });
            // Must come before the lookups: a keyed pixel is told from an opaque one only by its
            // cleared flag bit.
            if (key.active)
                key.clearFlags(words, n);
            for (std::size_t i = 0; i < n; ++i) {
                const Gp32Color word = words[i];
                // A clear flag gives 0 without a lookup, whatever colour the other bits hold.
                const std::uint16_t entry = (word & 1u) == 0 ? 0 : lookup.entryOf(word);
                if (entry == PaletteLookup::none) {
                    // A colour the palette lacks ends the mapping; the
                    // pixel is named by its place in the output.
                    const std::size_t at = mapped + i;
                    // The source pixel is found by its place in the run, start + i, but named by
                    // its place in the output, mapped + i. At width 320, output pixel 1000 is
                    // column 40 of row 3.
                    unmatched.color = colorAt(format, pixels + (start + i) * pixelBytes);
                    unmatched.x = static_cast<std::int32_t>(at % width);
                    unmatched.y = static_cast<std::int32_t>(at / width);
                    // Ends more than this chunk: later runs of the same block skip their loop, and
                    // the condition given to forEachBlock() turns false.
                    missed = true;
                    return;
                }
                indices[mapped + i] = static_cast<std::uint8_t>(entry);
            }
            // Counts across runs and blocks, so output positions stay right when a run ends
            // partway through a chunk.
            mapped += n;
        }
    };
    if (forEachBlock(view, [&] { return !missed; },
                     [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), width, mapRun); })) {
        // Here and after a miss the partly filled index bytes are given up, so a failed result
        // keeps none.
        result.indices.release();
        return Mapping::unreadable;
    }
    if (missed) {
        result.indices.release();
        return Mapping::unmatched;
    }
    // The whole array is copied, including the places past entryCount.
    std::copy(std::begin(palette.entries), std::end(palette.entries), std::begin(result.palette));
    result.entryCount = palette.entryCount;
    return Mapping::mapped;
}
