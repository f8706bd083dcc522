// A picture mapped onto a palette it did not come with, with --reduce:
// a colour that no entry holds takes the nearest opaque entry instead of
// ending the run.
#pragma once

#include "gp32/ColorKey.h"
#include "gp32/Psnr.h"
#include "gp32/SharedPalette.h"
#include "picture/Picture.h"
#include "picture/PixelBuffer.h"

enum class NearestMapping {
    mapped,
    noMemory,    // the index bytes or the working tables could not be had
    unreadable,  // the rows could not be read (message printed)
};

// Each pixel of the upright picture into `indices` (one byte a pixel, row 0
// the top row, see valuesHeldUpright(); a buffer of that size given in is
// used as it is): alpha 128 or less, or the key's colour, takes 0; a colour
// an entry holds takes the entry --use-palette gives it; any other the
// nearest entry from 1 (entry 0 only when it is the palette's only one).
// With `dither` every opaque pixel is diffused onto the nearest of those
// entries instead. `palette` holds at least one entry. `psnr` is of the
// opaque pixels against the source.
[[nodiscard]] NearestMapping mapOntoNearestEntries(const Picture& picture, const SharedPalette& palette,
                                                   const ColorKey& key, bool dither, PixelBuffer& indices, Psnr& psnr);
