// A colour key: the pixels of one GP32 colour taken as transparent. A 24-bit
// bitmap has no alpha, so a sprite's background is painted in a colour the
// sprite never uses (magenta, say) and keyed out here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // The same for `count` words stored low byte first. The words are
    // compared as the two bytes they are stored as, whatever the machine's
    // byte order, so that the loop is whole-word loads and stores the
    // compiler vectorises.
    void clearFlagsLittleEndian(std::uint8_t* bytes, std::size_t count) const
    {
        const std::uint16_t keyed = storedAs(opaqueWord);
        const std::uint16_t cleared = storedAs(static_cast<Gp32Color>(opaqueWord & ~1u));
        for (std::size_t i = 0; i < count; ++i) {
            std::uint16_t word;
            std::memcpy(&word, bytes + 2 * i, 2);
            word = word == keyed ? cleared : word;
            std::memcpy(bytes + 2 * i, &word, 2);
        }
    }

private:
    // The 16 bits of `word` stored low byte first, read back as the machine
    // reads two bytes.
    static std::uint16_t storedAs(Gp32Color word)
    {
        const std::uint8_t stored[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
        std::uint16_t value;
        std::memcpy(&value, stored, 2);
        return value;
    }
};
