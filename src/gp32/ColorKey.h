// A colour key: the pixels of one GP32 colour taken as transparent. A 24-bit
// bitmap has no alpha, so a sprite's background is painted in a colour the
// sprite never uses (magenta, say) and keyed out here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"

struct ColorKey {
    bool active = false;
    // The word an opaque pixel of the key's colour encodes to. Keys are
    // compared as GP32 colours, so FF00FF and F800F8 are one key.
    Gp32Color opaqueWord = 0;

    // Exactly six hexadecimal digits RRGGBB, in either case, and nothing
    // else; true when `text` is not that (`key` is then left as it was).
    [[nodiscard]] static bool parse(const char* text, ColorKey& key);

    // The flag bit of every keyed word cleared, its colour bits kept: the
    // pixel then counts as one of alpha 0 everywhere after.
    void clearFlags(Gp32Color* words, std::size_t count) const
    {
        const Gp32Color keyed = opaqueWord;
        const Gp32Color cleared = static_cast<Gp32Color>(opaqueWord & ~1u);
        for (std::size_t i = 0; i < count; ++i)
            words[i] = words[i] == keyed ? cleared : words[i];
    }

    // The same for `count` words stored low byte first.
    void clearFlagsLittleEndian(std::uint8_t* bytes, std::size_t count) const
    {
        const std::uint8_t low = static_cast<std::uint8_t>(opaqueWord);
        const std::uint8_t high = static_cast<std::uint8_t>(opaqueWord >> 8);
        const std::uint8_t clearedLow = static_cast<std::uint8_t>(low & ~1u);
        for (std::size_t i = 0; i < count; ++i) {
            const bool keyed = bytes[2 * i] == low && bytes[2 * i + 1] == high;
            bytes[2 * i] = keyed ? clearedLow : bytes[2 * i];
        }
    }
};
