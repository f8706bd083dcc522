// Every pixel's entry, looked up by its GP32 colour.
#include "gp32/PaletteMapping.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "gp32/PixelColor.h"
#include "gp32/PixelEncoder.h"
#include "gp32/PixelRuns.h"

namespace {

// Small enough that the words stay in the first-level cache between the
// encoder and the lookups.
constexpr std::size_t chunkPixels = 4096;

// The entry of each of the 32,768 GP32 colours, settled once for the whole
// picture: the lowest from 1 that holds it, and entry 0 last, since index 0
// is the transparent pixels' and an opaque pixel takes it only when no
// other entry will do.
class PaletteLookup {
public:
    static constexpr std::uint16_t none = 0xFFFF;

    explicit PaletteLookup(const SharedPalette& palette)
    {
        std::fill(std::begin(entryOf_), std::end(entryOf_), none);
        for (int index = palette.entryCount - 1; index >= 1; --index)
            entryOf_[palette.entries[index] >> 1] = static_cast<std::uint16_t>(index);
        if (palette.entryCount > 0 && entryOf_[palette.entries[0] >> 1] == none)
            entryOf_[palette.entries[0] >> 1] = 0;
    }

    // The entry of an opaque pixel's word, or `none`.
    std::uint16_t entryOf(Gp32Color word) const { return entryOf_[word >> 1]; }

private:
    std::uint16_t entryOf_[std::size_t{1} << 15];
};

}  // namespace

Mapping mapOntoPalette(PictureView& view, const SharedPalette& palette, const ColorKey& key, IndexedPicture& result,
                       UnmatchedPixel& unmatched)
{
    const std::size_t width = static_cast<std::size_t>(view.width());
    const std::size_t total = width * static_cast<std::size_t>(view.height());
    if (result.indices.allocate(total))
        return Mapping::noMemory;
    const PaletteLookup lookup(palette);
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
            encoder.encode(pixels + start * pixelBytes, n, [&words](std::size_t i, Gp32Color word) { words[i] = word; });
            if (key.active)
                key.clearFlags(words, n);
            for (std::size_t i = 0; i < n; ++i) {
                const Gp32Color word = words[i];
                const std::uint16_t entry = (word & 1u) == 0 ? 0 : lookup.entryOf(word);
                if (entry == PaletteLookup::none) {
                    // A colour the palette lacks ends the mapping; the
                    // pixel is named by its place in the output.
                    const std::size_t at = mapped + i;
                    unmatched.color = colorAt(format, pixels + (start + i) * pixelBytes);
                    unmatched.x = static_cast<std::int32_t>(at % width);
                    unmatched.y = static_cast<std::int32_t>(at / width);
                    missed = true;
                    return;
                }
                indices[mapped + i] = static_cast<std::uint8_t>(entry);
            }
            mapped += n;
        }
    };
    if (forEachBlock(view, [&] { return !missed; },
                     [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), width, mapRun); })) {
        result.indices.release();
        return Mapping::unreadable;
    }
    if (missed) {
        result.indices.release();
        return Mapping::unmatched;
    }
    std::copy(std::begin(palette.entries), std::end(palette.entries), std::begin(result.palette));
    result.entryCount = palette.entryCount;
    return Mapping::mapped;
}
