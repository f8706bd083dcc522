// The palette of a reduced picture: its own colours when they fit, else
// boxes of least spread refined by k-means.
#include "gp32/PaletteChooser.h"

#include <algorithm>

#include "gp32/PaletteRefinement.h"
#include "gp32/VarianceSplit.h"

namespace {

// An upper limit: refinePalette() stops earlier once a round changes no cell's entry or moves no
// entry.
constexpr int refinementRounds = 16;

struct Ranked {
    Levels levels;
    std::uint64_t weight;
    Gp32Color word() const
    {
        // Five bits a channel from bits 11, 6 and 1, with flag bit 0 left clear. Levels 31, 0, 1
        // give 0xF802.
        return static_cast<Gp32Color>(levels.red << 11 | levels.green << 6 | levels.blue << 1);
    }
};

}  // namespace

// On failure chosen has been reset already, so it holds no entries.
bool choosePalette(const ColorHistogram& histogram, int mostEntries, bool keepEntryZero, ChosenPalette& chosen)
{
    chosen = ChosenPalette{};
    chosen.firstColor = keepEntryZero ? 1 : 0;
    // At least one slot is left for colours: a limit of 1 is raised to 2, less the kept entry 0.
    const int slots = std::clamp(mostEntries, 2, paletteEntryCount) - chosen.firstColor;

    Ranked ranked[paletteEntryCount];
    int count = 0;
    int occupied = 0;
    for (int cell = 0; cell < colorCellCount; ++cell)
        occupied += histogram.cell(cell).weight > 0 ? 1 : 0;
    if (occupied <= slots) {
        for (int cell = 0; cell < colorCellCount; ++cell) {
            const std::uint64_t weight = histogram.cell(cell).weight;
            // Undoes the packing of the cell number, red << 10 | green << 5 | blue: cell 1057 is
            // level 1 in all three channels.
            if (weight > 0)
                ranked[count++] = Ranked{Levels{static_cast<std::uint8_t>(cell >> 10),
                                                static_cast<std::uint8_t>((cell >> 5) & 31),
                                                static_cast<std::uint8_t>(cell & 31)},
                                         weight};
        }
    } else {
        Levels entries[paletteEntryCount];
        std::uint64_t weights[paletteEntryCount] = {};
        // The split sets entries and count, which the refinement then moves and weighs, so it must
        // run first.
        if (splitByVariance(histogram, slots, entries, count) ||
            refinePalette(histogram, entries, count, refinementRounds, weights))
            return true;
        for (int e = 0; e < count; ++e)
            ranked[e] = Ranked{entries[e], weights[e]};
    }

    // Equal weights fall back to the colour word, so the result does not depend on how std::sort
    // orders ties.
    std::sort(ranked, ranked + count, [](const Ranked& a, const Ranked& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.word() < b.word();
    });
    // Colours start after a kept entry 0, which the duplicate search also leaves out, so black can
    // still have an entry of its own. An empty histogram leaves only that entry, or none.
    int used = chosen.firstColor;
    for (int i = 0; i < count; ++i) {
        const Gp32Color word = ranked[i].word();
        // A colour that two entries ended on is kept once.
        if (std::find(chosen.palette + chosen.firstColor, chosen.palette + used, word) != chosen.palette + used)
            continue;
        chosen.palette[used++] = word;
    }
    chosen.entryCount = used;
    return false;
}
