// Improves a palette for a set of colours by rounds of moving each entry to
// the mean of the colour cells nearest it (k-means over the cells).
#pragma once

#include <cstdint>

#include "gp32/ColorHistogram.h"
#include "gp32/VarianceSplit.h"

// `entries` (1 to 256 of them) are refined in place: a few rounds with
// centroids free to lie between levels, then at most `rounds` rounds on
// levels, until no cell changes entry. A cell counts as its weight at its
// mean: the nearest entry to the mean is the one whose pixels' squared
// distances sum least, so each round on levels lowers that sum, or leaves
// it. An entry left without cells moves to the mean of the cell that gains
// most from it. `weights` gets how much of the histogram's weight each entry
// holds after the last round. The same histogram gives the same entries on
// every machine. True when the memory (about 1.5 MiB) cannot be had.
[[nodiscard]] bool refinePalette(const ColorHistogram& histogram, Levels* entries, int count, int rounds,
                                 std::uint64_t* weights);
