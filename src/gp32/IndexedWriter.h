// The index stream, plain or run-length encoded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/PictureView.h"

// The index bytes of a palettized picture's view, rows in output order. A
// view without a palette gets "ERREUR : 01254 !" unless its depth is 24, and
// no file: the target is only begun, so that one that cannot be made still
// says so. True when nothing was written, or not whole (message printed).
[[nodiscard]] bool saveIndexed(const char* path, bool runLength, PictureView& view);

// The `count` index bytes, as they stand or run-length encoded; true when
// the file cannot be created or written in full (message printed).
[[nodiscard]] bool writeIndexStream(const char* path, const std::uint8_t* indices, std::size_t count,
                                    bool runLength);
