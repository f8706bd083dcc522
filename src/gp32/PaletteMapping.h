// The index bytes of a picture against a palette it did not come with, so
// that pictures converted one after another share one palette.
#pragma once

#include <cstdint>

#include "gp32/ColorKey.h"
#include "gp32/IndexedPicture.h"
#include "gp32/SharedPalette.h"
#include "picture/PictureView.h"
#include "picture/PixelFormat.h"

// The first pixel, in output order, whose colour the palette does not hold.
struct UnmatchedPixel {
    PixelColor color = {};  // as read from the source, before any encoding
    std::int32_t x = 0;     // column and row in the output, from 0
    std::int32_t y = 0;
};

enum class Mapping {
    mapped,      // `result` holds the index bytes and the palette
    unmatched,   // `unmatched` is the first pixel no entry holds
    noMemory,    // no room for the index bytes
    unreadable,  // the rows could not be read (message printed)
};

// Each pixel of the view, in output order, takes an index: a transparent
// one (alpha 128 or less, or of the key's colour) takes 0; an opaque one
// the lowest entry from 1 to 255 that holds its GP32 colour, else entry 0
// if that holds it. A picture that has a palette of its own is mapped too:
// its indices are not kept. `result`'s palette is the shared one. All the
// index bytes are made before anything is written, so that a pixel no entry
// holds leaves no file.
[[nodiscard]] Mapping mapOntoPalette(PictureView& view, const SharedPalette& palette, const ColorKey& key,
                                     IndexedPicture& result, UnmatchedPixel& unmatched);
