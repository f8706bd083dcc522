// The pixels of several pictures counted colour by colour, for one palette
// reduced over all of them (gp32pal --reduce): its entries are chosen from
// their GP32 colours, each weighted by how many pixels of all the pictures
// have it, and the error of the result is that of every pixel mapped onto
// the palette as gp32conv --use-palette --reduce maps it. The pictures are
// read once each: a source may be a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gp32/ColorHistogram.h"
#include "gp32/ColorKey.h"
#include "gp32/PaletteChooser.h"
#include "gp32/Psnr.h"
#include "picture/Picture.h"
#include "picture/PixelBuffer.h"

class SharedColorCounts {
public:
    // A counter for each of the 2^24 8-bit colours (64 MiB, of which only
    // the pages of colours met are ever held) and the histogram; true when
    // they cannot be had.
    [[nodiscard]] bool allocate();

    // Every pixel of alpha above 128 that is not of the key's colour. True
    // when the rows could not be had (message printed); `full` turns true,
    // with the picture left out, when the pixels of all the pictures would
    // pass the histogram's limit.
    [[nodiscard]] bool addPicture(const Picture& picture, const ColorKey& key, bool& full);

    // At most `mostEntries` entries (2 to 256), entry 0 kept for the
    // transparent pixels (0x0000), and the PSNR of the counted pixels on
    // them. True when the memory of the chooser cannot be had.
    [[nodiscard]] bool reduce(int mostEntries, ChosenPalette& chosen, Psnr& psnr) const;

private:
    // A colour's counter is at (cell << 9 | place in the cell), see
    // PixelWords.h, so that a cell's colours lie together.
    static constexpr std::size_t counterCount = std::size_t{1} << 24;
    // A counter that wraps past 2^32 is carried here; within the
    // histogram's limit of 2^40 pixels no more than 256 colours can.
    static constexpr int mostCarried = 256;
    struct Carried {
        std::uint32_t counter;
        std::uint32_t wraps;
    };

    template <int pixelBytes>
    void countRun(const std::uint8_t* pixels, std::size_t count);
    void carry(std::uint32_t counter);
    std::uint64_t weightOf(std::uint32_t counter) const;

    ColorHistogram histogram_;
    PixelBuffer counters_;  // std::uint32_t each, in the machine's order
    Carried carried_[mostCarried] = {};
    int carriedCount_ = 0;
};
