// The index bytes and GP32 palette built for a picture that came without a
// palette, ready for the same two writers as a palettized picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"
#include "gp32/ColorKey.h"
#include "picture/PictureView.h"
#include "picture/PixelBuffer.h"
#include "picture/PixelFormat.h"

struct IndexedPicture {
    PixelBuffer indices;  // one byte per pixel, in output order
    Gp32Color palette[paletteEntryCount] = {};  // flag bit clear; 0 past the last entry
    int entryCount = 0;

    [[nodiscard]] bool saveIndexed(const char* path, bool runLength) const;
    [[nodiscard]] bool savePalette(const char* path) const;
};

enum class ColorCounting {
    counted,     // `result` holds the index bytes and the palette
    tooMany,     // more than 256 entries needed
    noMemory,    // no room for the index bytes
    unreadable,  // the rows could not be read (message printed)
};

// Counts the GP32 colours of the view (of a picture without a palette), in
// output order, into `result`, pixels of the key's colour counted as
// transparent ones; says nothing but why rows could not be read. After
// tooMany the index bytes are still held, for a reduction to fill.
[[nodiscard]] ColorCounting countPictureColors(PictureView& view, IndexedPicture& result, const ColorKey& key);

enum class Palettizing {
    built,       // `result` holds the index bytes and the palette
    refused,     // more than 256 entries needed, or no memory for the index bytes
    unreadable,  // the rows could not be read
};

// Counts the GP32 colours of the view (of a picture without a palette), in
// output order, into `result`, and announces how many entries the palette
// took; pixels of the key's colour count as transparent ones. Otherwise the
// message (which names `sourceName` when the picture has too many colours)
// is printed: after a refusal the picture is still one without a palette,
// which its writers say; rows that could not be read end the run.
[[nodiscard]] Palettizing palettizePicture(PictureView& view, const char* sourceName, IndexedPicture& result,
                                         const ColorKey& key = ColorKey{});
