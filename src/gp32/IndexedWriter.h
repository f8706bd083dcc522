// The index stream, plain or run-length encoded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/PictureView.h"

// The index bytes of a palettized picture's view (one byte a pixel), rows in
// output order. True when nothing was written, or not whole (message
// printed).
[[nodiscard]] bool saveIndexed(const char* path, bool runLength, PictureView& view);

// The `count` index bytes, as they stand or run-length encoded; true when
// the file cannot be created or written in full (message printed).
[[nodiscard]] bool writeIndexStream(const char* path, const std::uint8_t* indices, std::size_t count,
                                    bool runLength);
