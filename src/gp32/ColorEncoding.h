// Every colour encoding the converter writes, side by side.
#pragma once

#include <cstdint>

#include "picture/PixelFormat.h"

// GP32 colour word, stored little-endian in files:
//   bits 15-11 red, 10-6 green, 5-1 blue (5 bits each), bit 0 set when alpha > 128.
using Gp32Color = std::uint16_t;

// 5-6-5 value of the C source array: bits 15-11 red, 10-5 green, 4-0 blue.
using Rgb565 = std::uint16_t;

struct Gp32Encoding {
    static constexpr Gp32Color encode(unsigned blue, unsigned green, unsigned red, unsigned alpha)
    {
        return static_cast<Gp32Color>((red >> 3) << 11 | (green >> 3) << 6 | (blue >> 3) << 1 |
                                      (alpha > 128 ? 1u : 0u));
    }
};

// The way back, for the viewer: a 5-bit channel is widened to 8 bits by
// repeating its top bits in the low ones, so that 0 gives 0 and 31 gives 255
// and encoding the result gives back the same 5 bits.
constexpr std::uint8_t widenChannel5(unsigned value)
{
    return static_cast<std::uint8_t>((value & 31u) << 3 | (value & 31u) >> 2);
}

// The colour of a GP32 word: alpha 255 where the flag bit is set, 0 where it
// is clear, so that encoding it gives back the same word.
constexpr PixelColor decodeGp32Color(Gp32Color word)
{
    return PixelColor{widenChannel5(word >> 1u), widenChannel5(word >> 6u), widenChannel5(word >> 11u),
                      static_cast<std::uint8_t>((word & 1u) != 0 ? 255 : 0)};
}

// The palette file carries the GP32 word with its flag bit always clear.
constexpr Gp32Color gp32PaletteColor(const PaletteEntry& entry)
{
    return static_cast<Gp32Color>(Gp32Encoding::encode(entry.blue, entry.green, entry.red, 0));
}

struct Rgb565Encoding {
    static constexpr Rgb565 encode(unsigned blue, unsigned green, unsigned red, unsigned /*alpha*/)
    {
        return static_cast<Rgb565>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    }
};

static_assert(Gp32Encoding::encode(0, 0, 255, 255) == 0b11111'00000'00000'1);
static_assert(Gp32Encoding::encode(255, 255, 255, 0) == 0b11111'11111'11111'0);
static_assert(Rgb565Encoding::encode(0, 255, 0, 0) == 0b00000'111111'00000);
static_assert(widenChannel5(0) == 0 && widenChannel5(1) == 8 && widenChannel5(16) == 132 && widenChannel5(31) == 255);
