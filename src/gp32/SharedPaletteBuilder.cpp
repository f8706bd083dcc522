// The shared palette, gathered colour by colour.
#include "gp32/SharedPaletteBuilder.h"

#include <algorithm>
#include <iterator>

#include "gp32/PixelEncoder.h"
#include "gp32/PixelRuns.h"

namespace {

// Small enough that the words stay in the first-level cache between the
// encoder and the builder.
constexpr std::size_t chunkPixels = 4096;

}  // namespace

void SharedPaletteBuilder::add(const Gp32Color* words, std::size_t count)
{
    for (std::size_t i = 0; i < count && !overflowed_; ++i) {
        const Gp32Color word = words[i];
        // Bit 0 is the flag and the other 15 bits number the colour in `seen_`: word 0x0843 marks
        // slot 0x0421 and is stored as 0x0842.
        if ((word & 1u) == 0 || seen_[word >> 1])
            continue;
        // Reached only by a colour not met before, so the 255 known ones may repeat freely and the
        // 256th distinct one sets the flag.
        if (colors_ == mostColors) {
            overflowed_ = true;
            return;
        }
        seen_[word >> 1] = true;
        // Counting up first puts the first colour in entry 1 and leaves entry 0 at zero.
        entries_[++colors_] = static_cast<Gp32Color>(word & ~1u);
    }
}

bool SharedPaletteBuilder::addPicture(PictureView& view, const ColorKey& key)
{
    const PixelEncoder<Gp32Encoding> encoder(view.format());
    const std::size_t pixelBytes = static_cast<std::size_t>(view.format().bytesPerPixel);
    Gp32Color words[chunkPixels];
    auto addRun = [&](const std::uint8_t* pixels, std::size_t count) {
        for (std::size_t done = 0; done < count && !overflowed_; done += chunkPixels) {
            // The last chunk takes what is left: a run of 10000 pixels goes as 4096, 4096 and
            // 1808.
            const std::size_t n = std::min(chunkPixels, count - done);
            encoder.encode(pixels + done * pixelBytes, n, [&words](std::size_t i, Gp32Color word) { words[i] = word; });
            // Must come before add(), or pixels of the key's colour would take an entry.
            if (key.active)
                key.clearFlags(words, n);
            add(words, n);
        }
    };
    const std::size_t width = static_cast<std::size_t>(view.width());
    return forEachBlock(view, [&] { return !overflowed_; },
                        [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), width, addRun); });
}

int SharedPaletteBuilder::finish(Gp32Color (&palette)[paletteEntryCount]) const
{
    std::copy(std::begin(entries_), std::end(entries_), std::begin(palette));
    return colors_ + 1;
}
