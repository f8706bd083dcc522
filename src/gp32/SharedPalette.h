// A palette given to the converter, shared by every picture of a game: the
// GP32's 8-bit mode has one palette for the whole screen, so a background
// and the sprites drawn on it must index the same colours.
#pragma once

#include "gp32/ColorEncoding.h"
#include "picture/PixelFormat.h"

struct SharedPalette {
    // The entries the file holds, as GP32 colours with the flag bit clear;
    // 0 past `entryCount`.
    Gp32Color entries[paletteEntryCount] = {};
    int entryCount = 0;
};

// Reads `path` the way a source is read (a pipe is read whole): a GP32
// palette file of 512 bytes holds 256 entries; a bitmap or PNG with a
// palette holds the first colorCount entries of it (at most 256). True when
// the file cannot be read or holds no palette, after the message.
[[nodiscard]] bool loadSharedPalette(const char* path, SharedPalette& palette);
