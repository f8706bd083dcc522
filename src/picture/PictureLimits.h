// The largest picture the converter takes, whatever its format: every size
// worked out from a picture's sides then fits in 31 bits.
#pragma once

#include <cstdint>

// No real picture is a million pixels long on a side, and a header of 0 by
// 2^31-1 pixels would still cost a line of C source for every row.
constexpr std::uint64_t longestSide = std::uint64_t{1} << 20;

// Bytes of pixels at the picture's own depth. A depth that holds no bytes
// counts as one a pixel: every output writes at least that much.
constexpr std::uint64_t largestPictureBytes = 0x7FFFFFFF;

// A source that cannot seek is held whole, up to the largest picture and
// room for its headers and palette.
constexpr std::uint64_t largestHeldSource = largestPictureBytes + (std::uint64_t{64} << 20);

// Whether a picture of these sides is taken. Sides below 2^32 each: the
// product cannot overflow.
constexpr bool pictureFits(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel)
{
    return width <= longestSide && height <= longestSide &&
           width * height <= largestPictureBytes / (bytesPerPixel > 0 ? bytesPerPixel : 1);
}
