// The two files of the indexed output, written from plain data: the same
// bytes whether the indices and palette come from the source file or were
// built by the converter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"
#include "picture/Picture.h"

// The `count` index bytes, as they stand or run-length encoded; true when
// the file cannot be created or written in full (message printed).
[[nodiscard]] bool writeIndexStream(const char* path, const std::uint8_t* indices, std::size_t count,
                                    bool runLength);

// The 512-byte palette file of `words`, each stored low byte first; true on
// failure (message printed).
[[nodiscard]] bool writeGp32PaletteFile(const char* path, const Gp32Color (&words)[paletteEntryCount]);

// Announces the palette file, then writes it.
[[nodiscard]] bool saveGp32PaletteFile(const char* path, const Gp32Color (&words)[paletteEntryCount]);
