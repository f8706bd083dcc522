// The nearest-entry rule written as plainly as it reads, every entry tried:
// the reference that the reducer's pruned search must match.
#pragma once

#include <cstdint>

#include "gp32/ColorEncoding.h"

// The entry from `first` to `count` - 1 whose widened colour has the
// smallest sum of squared differences to (red, green, blue); the lowest
// index where two are equally near.
inline int nearestByHand(const Gp32Color* palette, int first, int count, int red, int green, int blue)
{
    int best = -1;
    long bestDistance = 0;
    for (int index = first; index < count; ++index) {
        const PixelColor shown = decodeGp32Color(palette[index]);
        const long distance = long(shown.red - red) * (shown.red - red) + long(shown.green - green) * (shown.green - green) +
                              long(shown.blue - blue) * (shown.blue - blue);
        if (best < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

// The squared difference between a colour and the widened colour of a word.
inline long squaredDifference(Gp32Color word, int red, int green, int blue)
{
    const PixelColor shown = decodeGp32Color(word);
    return long(shown.red - red) * (shown.red - red) + long(shown.green - green) * (shown.green - green) +
           long(shown.blue - blue) * (shown.blue - blue);
}

// The GP32 word (flag clear) that shows levels red, green, blue.
constexpr Gp32Color levelsWord(unsigned red, unsigned green, unsigned blue)
{
    return Gp32Color(red << 11 | green << 6 | blue << 1);
}
