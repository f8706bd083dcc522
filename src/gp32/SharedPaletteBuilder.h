// One palette for the colours of several pictures, so that a game's
// background and sprites can all be converted against it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gp32/ColorEncoding.h"
#include "gp32/ColorKey.h"
#include "picture/PictureView.h"
#include "picture/PixelFormat.h"

// The GP32 colours of the pictures given in turn, each taking the next entry
// from 1 in order of first appearance. Entry 0 is always kept for the
// transparent pixels, whose colours are left out, so at most 255 colours fit.
class SharedPaletteBuilder {
public:
    static constexpr int mostColors = paletteEntryCount - 1;

    SharedPaletteBuilder() = default;
    SharedPaletteBuilder(const SharedPaletteBuilder&) = delete;
    SharedPaletteBuilder& operator=(const SharedPaletteBuilder&) = delete;

    // The next `count` words; those whose flag bit is clear are left out.
    // Once a colour would need a 256th entry, overflowed() turns true and
    // every later word is ignored.
    void add(const Gp32Color* words, std::size_t count);

    // Every pixel of the view, in output order, pixels of the key's colour
    // left out as transparent ones. True when the rows could not be had
    // (message printed).
    [[nodiscard]] bool addPicture(PictureView& view, const ColorKey& key);

    bool overflowed() const { return overflowed_; }

    // The palette so far: entry 0 is 0x0000, the colours follow with their
    // flag bit clear, and the entries past them are 0. Returns the number of
    // entries used, entry 0 included.
    int finish(Gp32Color (&palette)[paletteEntryCount]) const;

private:
    bool seen_[std::size_t{1} << 15] = {};
    Gp32Color entries_[paletteEntryCount] = {};
    int colors_ = 0;
    bool overflowed_ = false;
};
