// A picture of more colours than its palette may hold, given the palette
// nearest it (-8 --reduce): entries chosen from the exact statistics of its
// GP32 colours, then each pixel's nearest entry, or error diffusion onto
// them. See PaletteChooser.h for the steps.
#pragma once

#include "gp32/ColorKey.h"
#include "gp32/PaletteChooser.h"
#include "gp32/Psnr.h"
#include "picture/Picture.h"
#include "picture/PixelBuffer.h"

struct ReducedPicture {
    // One byte a pixel of the upright picture, row 0 its top row (see
    // valuesHeldUpright()); a buffer of that size given in is used as it is.
    PixelBuffer indices;
    ChosenPalette chosen;
    Psnr psnr;  // of the opaque pixels against the source
};

enum class Reduction {
    reduced,
    noMemory,    // the index bytes or the working tables could not be had
    unreadable,  // the rows could not be read (message printed)
};

// At most `mostEntries` entries (2 to 256), entry 0 kept for the pixels of
// alpha 128 or less, and those of the key's colour, when there are any.
// Every pixel is read upright, so that the result does not depend on -f.
[[nodiscard]] Reduction reducePicture(const Picture& picture, const ColorKey& key, int mostEntries, bool dither,
                                      ReducedPicture& result);
