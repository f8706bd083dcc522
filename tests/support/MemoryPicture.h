// Pictures made in memory, as loadBitmap would leave them, without a file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/Picture.h"

// `bytes` are the pixels in buffer order, one byte per pixel at depths 1 to
// 8; a palettized depth gets a zeroed palette that the test may fill.
inline Picture pictureInMemory(std::int32_t width, std::int32_t height, std::int32_t depth,
                               const std::vector<std::uint8_t>& bytes)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = depth;
    picture.bytesPerPixel = (depth + 7) / 8;
    picture.palettized = depth >= 1 && depth <= 8;  // depth 0 is no picture the reader makes
    if (picture.palettized)
        picture.palette = std::make_unique<PaletteEntry[]>(paletteEntryCount);
    EXPECT_FALSE(picture.pixels.allocate(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), picture.pixels.data());
    return picture;
}
