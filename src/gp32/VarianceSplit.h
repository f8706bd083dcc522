// The first palette for a set of colours: the grid of GP32 colour cells cut
// into boxes, always the box whose colours spread most, where the cut leaves
// the two halves spread least.
#pragma once

#include <cstdint>

#include "gp32/ColorHistogram.h"

// A colour as its three 5-bit levels.
struct Levels {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Cuts the occupied cells of `histogram` into at most `boxCount` boxes (1
// to 256) and gives in `means`, for each, the level of each channel nearest
// the mean of its colours, and in `count` how many: fewer when fewer boxes
// hold colours than asked for. The halves are compared in double precision,
// with the same operations in the same order on every machine (the file is
// built without contraction of multiplications and additions). True when
// the memory of the tables (1.4 MiB) cannot be had.
[[nodiscard]] bool splitByVariance(const ColorHistogram& histogram, int boxCount, Levels* means, int& count);
