// Rounds of k-means over the occupied colour cells.
#include "gp32/PaletteRefinement.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gp32/CellCandidates.h"
#include "gp32/ColorLevels.h"

namespace {

constexpr int mostEntries = 256;

struct Cluster {
    std::uint64_t weight = 0, red = 0, green = 0, blue = 0;
};

EntryColor widened(const Levels& levels)
{
    return EntryColor{widenChannel5(levels.red), widenChannel5(levels.green), widenChannel5(levels.blue)};
}

std::int64_t squaresOf(const EntryColor& entry)
{
    return std::int64_t{entry.red} * entry.red + std::int64_t{entry.green} * entry.green +
           std::int64_t{entry.blue} * entry.blue;
}

// W |entry|² - 2 sum . entry: the cell's summed squared distance to the
// entry, less a part the same for every entry. Exact in 64 bits: W is below
// 2^40 and each term below 2^58.
std::int64_t costOf(const ColorCell& cell, const EntryColor& entry, std::int64_t entrySquares)
{
    return static_cast<std::int64_t>(cell.weight) * entrySquares -
           2 * (static_cast<std::int64_t>(cell.red) * entry.red + static_cast<std::int64_t>(cell.green) * entry.green +
                static_cast<std::int64_t>(cell.blue) * entry.blue);
}

Levels meanOf(std::uint64_t red, std::uint64_t green, std::uint64_t blue, std::uint64_t weight)
{
    return Levels{static_cast<std::uint8_t>(nearestLevel5ToMean(red, weight)),
                  static_cast<std::uint8_t>(nearestLevel5ToMean(green, weight)),
                  static_cast<std::uint8_t>(nearestLevel5ToMean(blue, weight))};
}

int cellOfLevels(const Levels& levels) { return levels.red << 10 | levels.green << 5 | levels.blue; }

bool sameLevels(const Levels& a, const Levels& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// The entry nearest a cell's mean, the lowest where two are equally near:
// the entries in order of green, searched outwards from the mean's green
// until the difference in green alone is farther than the nearest found.
// The costs that decide are integers; the doubles only say where to stop,
// with a margin far above their rounding, so they never change the answer.
class NearestToMean {
public:
    void reset(const EntryColor* colors, const std::int64_t* squares, int count)
    {
        colors_ = colors;
        squares_ = squares;
        count_ = count;
        for (int e = 0; e < count; ++e)
            order_[e] = static_cast<std::uint8_t>(e);
        std::sort(order_, order_ + count, [colors](std::uint8_t a, std::uint8_t b) {
            return colors[a].green != colors[b].green ? colors[a].green < colors[b].green : a < b;
        });
        for (int k = 0; k < count; ++k)
            greens_[k] = colors[order_[k]].green;
    }

    // `guess` is tried first: the entry of the last round, most often the answer.
    int find(const ColorCell& cell, int guess) const
    {
        const double weight = static_cast<double>(cell.weight);
        const double red = static_cast<double>(cell.red) / weight, green = static_cast<double>(cell.green) / weight,
                     blue = static_cast<double>(cell.blue) / weight;
        const double meanSquares = red * red + green * green + blue * blue;
        int best = guess;
        std::int64_t bestCost = costOf(cell, colors_[best], squares_[best]);
        double reach = static_cast<double>(bestCost) / weight + meanSquares + margin;
        auto consider = [&](int e) {
            const std::int64_t cost = costOf(cell, colors_[e], squares_[e]);
            if (cost < bestCost || (cost == bestCost && e < best)) {
                best = e;
                bestCost = cost;
                reach = static_cast<double>(bestCost) / weight + meanSquares + margin;
            }
        };
        int above = static_cast<int>(std::lower_bound(greens_, greens_ + count_, green) - greens_);
        int below = above - 1;
        for (bool up = true, down = true; up || down;) {
            if (up) {
                const double gap = greens_[above < count_ ? above : 0] - green;
                up = above < count_ && gap * gap <= reach;
                if (up)
                    consider(order_[above++]);
            }
            if (down) {
                const double gap = green - greens_[below >= 0 ? below : 0];
                down = below >= 0 && gap * gap <= reach;
                if (down)
                    consider(order_[below--]);
            }
        }
        return best;
    }

private:
    static constexpr double margin = 1.0;

    const EntryColor* colors_ = nullptr;
    const std::int64_t* squares_ = nullptr;
    int count_ = 0;
    std::uint8_t order_[mostEntries] = {};
    double greens_[mostEntries] = {};
};

}  // namespace

bool refinePalette(const ColorHistogram& histogram, Levels* entries, int count, int rounds, std::uint64_t* weights)
{
    if (count < 1 || count > mostEntries)
        return false;
    std::unique_ptr<std::uint16_t[]> occupied(new (std::nothrow) std::uint16_t[colorCellCount]);
    std::unique_ptr<std::uint8_t[]> nearest(new (std::nothrow) std::uint8_t[colorCellCount]());
    std::unique_ptr<bool[]> taken(new (std::nothrow) bool[colorCellCount]);
    std::unique_ptr<NearestToMean> search(new (std::nothrow) NearestToMean);
    if (!occupied || !nearest || !taken || !search)
        return true;
    int cells = 0;
    for (int cell = 0; cell < colorCellCount; ++cell)
        if (histogram.cell(cell).weight > 0)
            occupied[static_cast<std::size_t>(cells++)] = static_cast<std::uint16_t>(cell);

    EntryColor colors[mostEntries];
    std::int64_t squares[mostEntries];
    Cluster clusters[mostEntries];
    for (int round = 0; round < rounds; ++round) {
        for (int e = 0; e < count; ++e) {
            colors[e] = widened(entries[e]);
            squares[e] = squaresOf(colors[e]);
            clusters[e] = Cluster{};
        }
        search->reset(colors, squares, count);
        bool changed = round == 0;
        for (int i = 0; i < cells; ++i) {
            const ColorCell& stats = histogram.cell(occupied[static_cast<std::size_t>(i)]);
            const int guess = nearest[static_cast<std::size_t>(i)] < count ? nearest[static_cast<std::size_t>(i)] : 0;
            const int best = search->find(stats, guess);
            changed = changed || best != nearest[static_cast<std::size_t>(i)];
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
        bool anyEmpty = false;
        for (int e = 0; e < count; ++e)
            anyEmpty = anyEmpty || clusters[e].weight == 0;
        if (anyEmpty) {
            std::fill(taken.get(), taken.get() + colorCellCount, false);
            for (int e = 0; e < count; ++e)
                taken[static_cast<std::size_t>(cellOfLevels(entries[e]))] = true;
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
                if (taken[static_cast<std::size_t>(cellOfLevels(mean))])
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
            taken[static_cast<std::size_t>(cellOfLevels(mostMean))] = true;
            moved = true;
        }
        if (!moved)
            break;
    }
    return false;
}
