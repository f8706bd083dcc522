// The 8-bit values that a GP32 channel shows, and the nearest of them to any
// 8-bit value: what reducing and dithering aim at.
#pragma once

#include <cstdint>

#include "gp32/ColorEncoding.h"

// A 6-bit channel (the green of 5-6-5) widened the same way as a 5-bit one.
constexpr std::uint8_t widenChannel6(unsigned value)
{
    return static_cast<std::uint8_t>((value & 63u) << 2 | (value & 63u) >> 4);
}

namespace levels_detail {

constexpr unsigned distance(unsigned a, unsigned b) { return a > b ? a - b : b - a; }

// A widened level lies in the same run of 2^(8 - bits) values as the values
// it is cut from, so the nearest level to `value` is its cut or one of the
// cut's two neighbours; tried from the lowest, the first of two equally near
// ones is kept.
template <unsigned bits>
constexpr unsigned nearestLevel(unsigned value, std::uint8_t (*widen)(unsigned))
{
    constexpr unsigned top = (1u << bits) - 1;
    const unsigned cut = value >> (8 - bits);
    unsigned best = cut > 0 ? cut - 1 : cut;
    for (unsigned level = best + 1; level <= cut + 1 && level <= top; ++level)
        if (distance(widen(level), value) < distance(widen(best), value))
            best = level;
    return best;
}

}  // namespace levels_detail

// The 5-bit level whose widened value is nearest `value` (0 to 255), the
// lower one where two are equally near. The plain cut (value >> 3) is not
// always it: 7 is nearer 8 (level 1) than 0.
constexpr unsigned nearestLevel5(unsigned value)
{
    return levels_detail::nearestLevel<5>(value, widenChannel5);
}

constexpr unsigned nearestLevel6(unsigned value)
{
    return levels_detail::nearestLevel<6>(value, widenChannel6);
}

// The same answers looked up, for loops that ask for every pixel: a table
// has no branch to mispredict on noisy values.
template <unsigned bits>
struct NearestLevels {
    std::uint8_t of[256] = {};
    constexpr NearestLevels()
    {
        for (unsigned value = 0; value < 256; ++value)
            of[value] = static_cast<std::uint8_t>(bits == 5 ? nearestLevel5(value) : nearestLevel6(value));
    }
};
inline constexpr NearestLevels<5> nearestLevels5{};
inline constexpr NearestLevels<6> nearestLevels6{};

static_assert(nearestLevel5(0) == 0 && nearestLevel5(7) == 1 && nearestLevel5(132) == 16 && nearestLevel5(255) == 31);
static_assert(nearestLevel5(4) == 0);  // as near 0 as 8: the lower level
static_assert(widenChannel6(63) == 255 && widenChannel6(1) == 4 && nearestLevel6(255) == 63 && nearestLevel6(2) == 0);

// The 5-bit level nearest the mean of values summing to `sum` over `weight`
// (above 0), compared exactly: |sum - weight x widened| is `weight` times
// the distance from the mean. The lower level where two are equally near.
constexpr unsigned nearestLevel5ToMean(std::uint64_t sum, std::uint64_t weight)
{
    const unsigned guess = nearestLevel5(static_cast<unsigned>(sum / weight));
    unsigned best = guess > 0 ? guess - 1 : guess;
    auto gap = [sum, weight](unsigned level) {
        const std::uint64_t at = weight * widenChannel5(level);
        return at > sum ? at - sum : sum - at;
    };
    for (unsigned level = best + 1; level <= guess + 1 && level <= 31; ++level)
        if (gap(level) < gap(best))
            best = level;
    return best;
}

static_assert(nearestLevel5ToMean(4 + 5, 2) == 1);  // a mean of 4.5 is nearer 8 than 0
static_assert(nearestLevel5ToMean(8, 2) == 0);      // 4 is as near 0 as 8
