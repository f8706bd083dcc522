// The raw GP32 picture and the C source of a picture without a palette,
// with error diffusion (--dither): what a pixel loses when its 8-bit
// channels are cut to the 5 bits of a GP32 word, or to 5-6-5, is passed on
// to its neighbours, so that a gradient keeps its local average instead of
// breaking into bands. The diffusion runs over the upright picture, and the
// result is written in the orientation -f asks for, as without --dither.
#pragma once

#include "gp32/ColorKey.h"
#include "picture/Picture.h"

// The raw words: the flag bit from the pixel's own alpha, cleared on
// pixels of the key's colour, never diffused; such pixels keep their plain
// word. True when the words could not be had or written (message printed).
[[nodiscard]] bool saveDitheredGp32(const char* path, const Picture& picture, const ColorKey& key);

// The C source array `name`, every pixel diffused (the array has no alpha).
[[nodiscard]] bool saveDitheredCSource(const char* path, const char* name, const Picture& picture);
