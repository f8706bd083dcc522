// The entry of each GP32 colour in a palette given to the converter, by the
// rule of --use-palette: the lowest entry from 1 that holds it, and entry 0
// last, since index 0 is the transparent pixels' and an opaque pixel takes
// it only when no other entry will do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "gp32/ColorEncoding.h"

class PaletteLookup {
public:
    static constexpr std::uint16_t none = 0xFFFF;

    // The first `entryCount` of `entries`, flag bits clear.
    PaletteLookup(const Gp32Color* entries, int entryCount)
    {
        std::fill(std::begin(entryOf_), std::end(entryOf_), none);
        for (int index = entryCount - 1; index >= 1; --index)
            entryOf_[entries[index] >> 1] = static_cast<std::uint16_t>(index);
        if (entryCount > 0 && entryOf_[entries[0] >> 1] == none)
            entryOf_[entries[0] >> 1] = 0;
    }

    // The entry of an opaque pixel's word, or `none`.
    std::uint16_t entryOf(Gp32Color word) const { return entryOf_[word >> 1]; }

private:
    std::uint16_t entryOf_[std::size_t{1} << 15];
};
