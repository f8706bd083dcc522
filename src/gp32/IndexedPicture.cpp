// A picture without a palette turned into index bytes and a palette, fed
// through the same colour words as the raw output.
#include "gp32/IndexedPicture.h"

#include <algorithm>
#include <cstdio>

#include "gp32/IndexedWriter.h"
#include "gp32/PaletteWriter.h"
#include "gp32/Palettizer.h"
#include "gp32/PixelEncoder.h"
#include "gp32/PixelRuns.h"
#include "messages/Messages.h"

namespace {

// Small enough that the words stay in the first-level cache between the
// encoder and the palettizer.
constexpr std::size_t chunkPixels = 4096;

}  // namespace

ColorCounting countPictureColors(PictureView& view, IndexedPicture& result, const ColorKey& key)
{
    // All the index bytes are held until the end: whether index 0 is taken by
    // transparent pixels is known only after the last pixel.
    const std::size_t width = static_cast<std::size_t>(view.width());
    const std::size_t total = width * static_cast<std::size_t>(view.height());
    if (result.indices.allocate(total))
        return ColorCounting::noMemory;
    Palettizer palettizer(result.indices.data());
    const PixelEncoder<Gp32Encoding> encoder(view.format());
    const std::size_t pixelBytes = static_cast<std::size_t>(view.format().bytesPerPixel);
    Gp32Color words[chunkPixels];
    auto countRun = [&](const std::uint8_t* pixels, std::size_t count) {
        for (std::size_t done = 0; done < count && !palettizer.overflowed(); done += chunkPixels) {
            const std::size_t n = std::min(chunkPixels, count - done);
            encoder.encode(pixels + done * pixelBytes, n, [&words](std::size_t i, Gp32Color word) { words[i] = word; });
            if (key.active)
                key.clearFlags(words, n);
            palettizer.add(words, n);
        }
    };
    if (forEachBlock(view, [&] { return !palettizer.overflowed(); },
                     [&](const RowBlock& block) { forEachRun(block, view.rowBytes(), width, countRun); })) {
        result.indices.release();
        return ColorCounting::unreadable;
    }
    if (palettizer.overflowed())
        return ColorCounting::tooMany;
    result.entryCount = palettizer.finish(result.palette);
    return ColorCounting::counted;
}

Palettizing palettizePicture(PictureView& view, const char* sourceName, IndexedPicture& result,
                             const ColorKey& key)
{
    switch (countPictureColors(view, result, key)) {
    case ColorCounting::counted:
        messages::palettized(result.entryCount);
        return Palettizing::built;
    case ColorCounting::tooMany:
        messages::cannotPalettize();
        messages::tooManyColors(sourceName);
        result.indices.release();
        return Palettizing::refused;
    case ColorCounting::noMemory:
        messages::cannotPalettize();
        messages::noMemoryForIndices(view.width(), view.height());
        return Palettizing::refused;
    case ColorCounting::unreadable:
        break;
    }
    return Palettizing::unreadable;
}

bool IndexedPicture::saveIndexed(const char* path, bool runLength) const
{
    return writeIndexStream(path, indices.data(), indices.size(), runLength);
}

bool IndexedPicture::savePalette(const char* path) const
{
    return saveGp32PaletteFile(path, palette);
}
