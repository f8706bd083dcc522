// The 512-byte GP32 palette file.
#pragma once

#include "gp32/ColorEncoding.h"
#include "picture/PixelFormat.h"

// The palette step of a palettized picture: the announcement, then the file
// of its 256 entries. True when no whole file was written (message printed).
[[nodiscard]] bool savePalette(const char* path, const PaletteEntry* palette);

// The file of the 256 entries, each the GP32 word of the entry with its flag
// bit clear; true on failure (message printed).
[[nodiscard]] bool writeGp32Palette(const char* path, const PaletteEntry* palette);

// The announcement, then the file of `words`, each stored low byte first.
[[nodiscard]] bool saveGp32PaletteFile(const char* path, const Gp32Color (&words)[paletteEntryCount]);
[[nodiscard]] bool writeGp32PaletteFile(const char* path, const Gp32Color (&words)[paletteEntryCount]);
