// Builds the palette of a picture that has none from its own GP32 colours,
// and the index of every pixel, in one pass over the colour words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"
#include "picture/PixelFormat.h"

// The words come in output order, a chunk at a time from any source of rows.
// Pixels whose 15 colour bits are equal share an index: the palette file
// cannot tell them apart anyway. Every word whose flag bit is clear (alpha
// 128 or less) takes index 0, whatever its colour, and palette entry 0 is
// then 0x0000; the other colours take the next free index in order of first
// appearance.
//
// Index 0 is only known to be reserved once the last pixel has been seen, so
// during the pass the k-th visible colour (k from 0) writes the byte k + 1,
// modulo 256, and finish() takes one from every byte when no pixel was
// transparent. The 256th colour of a picture without transparency thus
// writes 0 during the pass and ends as 255.
class Palettizer {
public:
    static constexpr int mostEntries = paletteEntryCount;

    // `indices` takes one byte per pixel given to add(), in the order given,
    // and must have room for all of them.
    explicit Palettizer(std::uint8_t* indices) : begin_(indices), next_(indices) {}
    Palettizer(const Palettizer&) = delete;
    Palettizer& operator=(const Palettizer&) = delete;

    // The next `count` words. Once a pixel would need a 257th entry, the
    // picture cannot be palettized: overflowed() turns true and every later
    // word is ignored.
    void add(const Gp32Color* words, std::size_t count);

    bool overflowed() const { return overflowed_; }

    // After the last word, unless overflowed(): settles the index bytes and
    // fills `palette` (flag bit clear, 0 past the last entry used). Returns
    // the number of entries used, the reserved index 0 included.
    int finish(Gp32Color (&palette)[paletteEntryCount]);

private:
    static constexpr std::size_t colorCount = std::size_t{1} << 15;
    // A colour's slot is 0 until it is met, then seenMark | its byte during the pass.
    static constexpr std::uint16_t seenMark = 0x100;

    std::uint16_t slots_[colorCount] = {};
    // Entry k + 1 is the k-th visible colour; entry 0 stays 0 for the
    // transparent pixels. 257 of them while index 0 may still be given up.
    Gp32Color entries_[mostEntries + 1] = {};
    std::uint8_t* begin_;
    std::uint8_t* next_;
    int visible_ = 0;
    bool transparent_ = false;
    bool overflowed_ = false;
};
