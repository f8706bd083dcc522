// The colour of one pixel, for every depth.
#pragma once

#include <cstdint>

#include "picture/Picture.h"
#include "picture/PixelFormat.h"

// The blue, green, red and alpha bytes of the pixel whose stored bytes start
// at `pixel`.
PixelColor colorAt(const PixelFormat& format, const std::uint8_t* pixel);

// The colour of pixel (row, column) of the picture as it is to be written,
// through its orientation; its rows must be in memory.
PixelColor colorAt(const Picture& picture, std::int32_t row, std::int32_t column);
