// For each GP32 colour cell, the few palette entries that can be the nearest
// to some colour of the cell: the nearest-entry searches look at these only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gp32/ColorHistogram.h"

// An entry as the colour it shows: its 5-bit channels widened to 8 bits.
struct EntryColor {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
};

constexpr std::int32_t squaredDistance(const EntryColor& a, std::int32_t red, std::int32_t green, std::int32_t blue)
{
    return (a.red - red) * (a.red - red) + (a.green - green) * (a.green - green) + (a.blue - blue) * (a.blue - blue);
}

// A cell holds the 8-bit colours of a box 8 values wide on each channel. An
// entry whose nearest point of the box is farther than the farthest point of
// the box is from some other entry is never the nearest inside it: a cell's
// list keeps the others, a superset of the entries the box can need, exact
// for any point of the box, fractional ones too. It is drawn from the list
// of the cell's block of 2 x 2 x 2 cells, made the same way from all entries
// when first needed and kept.
class CellCandidates {
public:
    static constexpr int mostEntries = 256;

    // Takes the memory of the tables (about 300 KiB); true when it cannot
    // be had.
    [[nodiscard]] bool allocate();

    // The entries to choose among from now on (1 to 256 of them); the lists
    // of the previous ones are forgotten. `entries` must stay until the next
    // reset().
    void reset(const EntryColor* entries, int count);

    // Stores the positions of the cell's candidates in the array given to
    // reset(), in increasing order, at `positions` (room for 256); returns
    // how many.
    int listFor(int cell, std::uint8_t* positions);

private:
    static constexpr int blockShift = 1;  // a block is 2 cells wide
    static constexpr int blockSide = 1 << (5 - blockShift);
    static constexpr int blockCount = blockSide * blockSide * blockSide;
    static constexpr std::size_t arenaBytes = std::size_t{256} << 10;
    // A block list's place: start in the arena << 9 | count (1 to 256); 0
    // while it is not made.
    using Place = std::uint32_t;

    // Stores at `out` the positions of `from` (count of them) that pass the
    // test above for the box [low, low + width - 1] on each channel.
    int prune(const std::uint8_t* from, int count, const std::int32_t (&low)[3], std::int32_t width,
              std::uint8_t* out) const;

    const EntryColor* entries_ = nullptr;
    int entryCount_ = 0;
    std::unique_ptr<Place[]> places_;
    std::unique_ptr<std::uint8_t[]> arena_;
    std::size_t arenaUsed_ = 0;
    std::uint8_t allPositions_[mostEntries] = {};
};
