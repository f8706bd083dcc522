// Rounds of k-means over the occupied colour cells, each round's nearest
// entries found through the cells' candidate lists.
#include "gp32/PaletteRefinement.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gp32/CellCandidates.h"
#include "gp32/ColorLevels.h"

namespace {

struct Cluster {
    std::uint64_t weight = 0, red = 0, green = 0, blue = 0;
};

EntryColor widened(const Levels& levels)
{
    return EntryColor{widenChannel5(levels.red), widenChannel5(levels.green), widenChannel5(levels.blue)};
}

// W |entry|² - 2 sum . entry: the cell's summed squared distance to the
// entry, less a part the same for every entry.
std::int64_t costOf(const ColorCell& cell, const EntryColor& entry, std::int64_t entrySquares)
{
    return static_cast<std::int64_t>(cell.weight) * entrySquares -
           2 * (static_cast<std::int64_t>(cell.red) * entry.red + static_cast<std::int64_t>(cell.green) * entry.green +
                static_cast<std::int64_t>(cell.blue) * entry.blue);
}

std::int64_t squaresOf(const EntryColor& entry)
{
    return std::int64_t{entry.red} * entry.red + std::int64_t{entry.green} * entry.green +
           std::int64_t{entry.blue} * entry.blue;
}

Levels meanOf(std::uint64_t red, std::uint64_t green, std::uint64_t blue, std::uint64_t weight)
{
    return Levels{static_cast<std::uint8_t>(nearestLevel5ToMean(red, weight)),
                  static_cast<std::uint8_t>(nearestLevel5ToMean(green, weight)),
                  static_cast<std::uint8_t>(nearestLevel5ToMean(blue, weight))};
}

int cellOf(const Levels& levels) { return levels.red << 10 | levels.green << 5 | levels.blue; }

bool sameLevels(const Levels& a, const Levels& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

}  // namespace

bool refinePalette(const ColorHistogram& histogram, Levels* entries, int count, int rounds, std::uint64_t* weights)
{
    if (count < 1 || count > CellCandidates::mostEntries)
        return false;
    CellCandidates candidates;
    std::unique_ptr<std::uint16_t[]> occupied(new (std::nothrow) std::uint16_t[colorCellCount]);
    std::unique_ptr<std::uint8_t[]> nearest(new (std::nothrow) std::uint8_t[colorCellCount]);
    std::unique_ptr<bool[]> takenColors(new (std::nothrow) bool[colorCellCount]);
    if (!occupied || !nearest || !takenColors || candidates.allocate())
        return true;
    std::fill(nearest.get(), nearest.get() + colorCellCount, std::uint8_t{0});
    int cells = 0;
    for (int cell = 0; cell < colorCellCount; ++cell)
        if (histogram.cell(cell).weight > 0)
            occupied[static_cast<std::size_t>(cells++)] = static_cast<std::uint16_t>(cell);

    EntryColor colors[CellCandidates::mostEntries];
    std::int64_t squares[CellCandidates::mostEntries];
    Cluster clusters[CellCandidates::mostEntries];
    std::uint8_t list[CellCandidates::mostEntries];
    for (int round = 0; round < rounds; ++round) {
        for (int e = 0; e < count; ++e) {
            colors[e] = widened(entries[e]);
            squares[e] = squaresOf(colors[e]);
            clusters[e] = Cluster{};
        }
        candidates.reset(colors, count);
        bool changed = round == 0;
        for (int i = 0; i < cells; ++i) {
            const int cell = occupied[static_cast<std::size_t>(i)];
            const ColorCell& stats = histogram.cell(cell);
            const int listed = candidates.listFor(cell, list);
            int best = list[0];
            std::int64_t bestCost = costOf(stats, colors[best], squares[best]);
            for (int k = 1; k < listed; ++k) {
                const int e = list[k];
                const std::int64_t cost = costOf(stats, colors[e], squares[e]);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = e;
                }
            }
            if (nearest[static_cast<std::size_t>(i)] != best)
                changed = true;
            nearest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(best);
            Cluster& cluster = clusters[best];
            cluster.weight += stats.weight;
            cluster.red += stats.red;
            cluster.green += stats.green;
            cluster.blue += stats.blue;
        }
        for (int e = 0; e < count; ++e)
            weights[e] = clusters[e].weight;
        if (!changed)
            break;

        bool moved = false;
        for (int e = 0; e < count; ++e) {
            const Cluster& cluster = clusters[e];
            if (cluster.weight == 0)
                continue;
            const Levels mean = meanOf(cluster.red, cluster.green, cluster.blue, cluster.weight);
            moved = moved || !sameLevels(mean, entries[e]);
            entries[e] = mean;
        }
        // An entry left without cells (a duplicate loses every tie to the
        // first) goes to the mean of the cell that would gain most from an
        // entry of its own, one cell each, never onto another entry.
        std::unique_ptr<bool[]>& taken = takenColors;
        bool anyEmpty = false;
        for (int e = 0; e < count; ++e)
            anyEmpty = anyEmpty || clusters[e].weight == 0;
        if (anyEmpty) {
            std::fill(taken.get(), taken.get() + colorCellCount, false);
            for (int e = 0; e < count; ++e)
                taken[static_cast<std::size_t>(cellOf(entries[e]))] = true;
        }
        for (int e = 0; e < count && anyEmpty; ++e) {
            if (clusters[e].weight != 0)
                continue;
            std::int64_t most = 0;
            int mostAt = -1;
            Levels mostMean;
            for (int i = 0; i < cells; ++i) {
                const ColorCell& stats = histogram.cell(occupied[static_cast<std::size_t>(i)]);
                const int owner = nearest[static_cast<std::size_t>(i)];
                const Levels mean = meanOf(stats.red, stats.green, stats.blue, stats.weight);
                if (taken[static_cast<std::size_t>(cellOf(mean))])
                    continue;
                const EntryColor at = widened(mean);
                const std::int64_t gain =
                    costOf(stats, colors[owner], squares[owner]) - costOf(stats, at, squaresOf(at));
                if (gain > most) {
                    most = gain;
                    mostAt = i;
                    mostMean = mean;
                }
            }
            if (mostAt < 0)
                break;
            entries[e] = mostMean;
            taken[static_cast<std::size_t>(cellOf(mostMean))] = true;
            moved = true;
        }
        if (!moved)
            break;
    }
    return false;
}
