// Rounds of k-means over the occupied colour cells.
#include "gp32/PaletteRefinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "gp32/CellCandidates.h"
#include "gp32/ColorLevels.h"

namespace {

constexpr int mostEntries = 256;
constexpr int freeRounds = 10;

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
// the entries in order of the sum of their channels, searched outwards from
// the mean's sum until that difference alone puts them farther than the
// nearest found.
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
            const std::int32_t keyA = colors[a].red + colors[a].green + colors[a].blue;
            const std::int32_t keyB = colors[b].red + colors[b].green + colors[b].blue;
            return keyA != keyB ? keyA < keyB : a < b;
        });
        for (int k = 0; k < count; ++k)
            keys_[k] = colors[order_[k]].red + colors[order_[k]].green + colors[order_[k]].blue;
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
        // |entry - mean|² is at least (sum of the entry's channels - sum of
        // the mean's)² / 3.
        const double key = red + green + blue;
        int above = static_cast<int>(std::lower_bound(keys_, keys_ + count_, key) - keys_);
        int below = above - 1;
        for (bool up = true, down = true; up || down;) {
            if (up) {
                const double gap = keys_[above < count_ ? above : 0] - key;
                up = above < count_ && gap * gap <= 3 * reach;
                if (up)
                    consider(order_[above++]);
            }
            if (down) {
                const double gap = key - keys_[below >= 0 ? below : 0];
                down = below >= 0 && gap * gap <= 3 * reach;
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
    double keys_[mostEntries] = {};
};

// A centroid anywhere in the cube, not only on the levels.
struct Centroid {
    double red = 0, green = 0, blue = 0;
};

// The centroid nearest a cell's mean, the lowest where two are equally
// near, found as NearestToMean finds an entry; distances in doubles, the
// same operations in the same order on every machine (no contraction of
// multiplications and additions in this file).
class NearestCentroid {
public:
    void reset(const Centroid* centroids, int count)
    {
        centroids_ = centroids;
        count_ = count;
        for (int c = 0; c < count; ++c)
            order_[c] = static_cast<std::uint8_t>(c);
        for (int c = 0; c < count; ++c)
            keyOf_[c] = keyOf(centroids[c]);
        const double* keys = keyOf_;
        std::sort(order_, order_ + count, [keys](std::uint8_t a, std::uint8_t b) {
            return keys[a] != keys[b] ? keys[a] < keys[b] : a < b;
        });
        for (int k = 0; k < count; ++k)
            keys_[k] = keyOf_[order_[k]];
    }

    // The nearest centroid, and the squared distances to it and to the
    // next nearest (infinite when there is only one).
    int find(const Centroid& mean, int guess, double& nearestDistance, double& nextDistance) const
    {
        int best = guess;
        double bestDistance = distance(mean, centroids_[best]);
        double second = std::numeric_limits<double>::infinity();
        auto consider = [&](int c) {
            if (c == guess && c == best)
                return;
            const double d = distance(mean, centroids_[c]);
            if (d < bestDistance || (d == bestDistance && c < best)) {
                second = bestDistance;
                best = c;
                bestDistance = d;
            } else if (d < second) {
                second = d;
            }
        };
        // |a - b|² is at least (sum of a's channels - sum of b's)² / 3.
        const double key = keyOf(mean);
        int above = static_cast<int>(std::lower_bound(keys_, keys_ + count_, key) - keys_);
        int below = above - 1;
        for (bool up = true, down = true; up || down;) {
            if (up) {
                const double gap = keys_[above < count_ ? above : 0] - key;
                up = above < count_ && gap * gap <= 3 * second;
                if (up)
                    consider(order_[above++]);
            }
            if (down) {
                const double gap = key - keys_[below >= 0 ? below : 0];
                down = below >= 0 && gap * gap <= 3 * second;
                if (down)
                    consider(order_[below--]);
            }
        }
        nearestDistance = bestDistance;
        nextDistance = second;
        return best;
    }

    static double distance(const Centroid& a, const Centroid& b)
    {
        const double red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
        return red * red + green * green + blue * blue;
    }

private:
    static double keyOf(const Centroid& c) { return c.red + c.green + c.blue; }

    const Centroid* centroids_ = nullptr;
    int count_ = 0;
    std::uint8_t order_[mostEntries] = {};
    double keyOf_[mostEntries] = {};
    double keys_[mostEntries] = {};
};

}  // namespace

bool refinePalette(const ColorHistogram& histogram, Levels* entries, int count, int rounds, std::uint64_t* weights)
{
    if (count < 1 || count > mostEntries)
        return false;
    std::unique_ptr<std::uint16_t[]> occupied(new (std::nothrow) std::uint16_t[colorCellCount]);
    std::unique_ptr<std::uint8_t[]> nearest(new (std::nothrow) std::uint8_t[colorCellCount]());
    std::unique_ptr<bool[]> taken(new (std::nothrow) bool[colorCellCount]);
    std::unique_ptr<Centroid[]> means(new (std::nothrow) Centroid[colorCellCount]);
    std::unique_ptr<NearestToMean> search(new (std::nothrow) NearestToMean);
    std::unique_ptr<NearestCentroid> freeSearch(new (std::nothrow) NearestCentroid);
    if (!occupied || !nearest || !taken || !means || !search || !freeSearch)
        return true;
    int cells = 0;
    for (int cell = 0; cell < colorCellCount; ++cell) {
        const ColorCell& stats = histogram.cell(cell);
        if (stats.weight == 0)
            continue;
        const double weight = static_cast<double>(stats.weight);
        means[static_cast<std::size_t>(cells)] = Centroid{static_cast<double>(stats.red) / weight,
                                                          static_cast<double>(stats.green) / weight,
                                                          static_cast<double>(stats.blue) / weight};
        occupied[static_cast<std::size_t>(cells++)] = static_cast<std::uint16_t>(cell);
    }

    // First rounds with centroids anywhere: on levels 8 apart, a centroid
    // cannot move by a fraction of a step, and the rounds stop early, in a
    // worse place. The levels nearest the centroids' means then start the
    // rounds on levels.
    Cluster clusters[mostEntries];
    {
        Centroid centroids[mostEntries];
        for (int e = 0; e < count; ++e) {
            const EntryColor at = widened(entries[e]);
            centroids[e] = Centroid{static_cast<double>(at.red), static_cast<double>(at.green), static_cast<double>(at.blue)};
        }
        // Hamerly's bounds: a cell whose distance to its centroid stays
        // below its distance to any other, however far the centroids moved,
        // keeps its centroid without a search. Distances here, not squares.
        std::unique_ptr<double[]> upper(new (std::nothrow) double[static_cast<std::size_t>(cells)]);
        std::unique_ptr<double[]> lower(new (std::nothrow) double[static_cast<std::size_t>(cells)]);
        if (!upper || !lower)
            return true;
        double moved[mostEntries] = {};
        for (int round = 0; round < freeRounds; ++round) {
            freeSearch->reset(centroids, count);
            double most = 0, nextMost = 0;
            int mostMoved = -1;
            for (int e = 0; e < count; ++e) {
                clusters[e] = Cluster{};
                if (moved[e] > most) {
                    nextMost = most;
                    most = moved[e];
                    mostMoved = e;
                } else if (moved[e] > nextMost) {
                    nextMost = moved[e];
                }
            }
            bool changed = round == 0;
            for (int i = 0; i < cells; ++i) {
                const std::size_t at = static_cast<std::size_t>(i);
                int best = nearest[at];
                if (round > 0) {
                    upper[at] += moved[best];
                    lower[at] -= best == mostMoved ? nextMost : most;
                }
                if (round == 0 || upper[at] > lower[at]) {
                    upper[at] = std::sqrt(NearestCentroid::distance(means[at], centroids[best]));
                    if (round == 0 || upper[at] > lower[at]) {
                        double nearestDistance, nextDistance;
                        best = freeSearch->find(means[at], best, nearestDistance, nextDistance);
                        upper[at] = std::sqrt(nearestDistance);
                        lower[at] = std::sqrt(nextDistance);
                    }
                }
                changed = changed || best != nearest[at];
                nearest[at] = static_cast<std::uint8_t>(best);
                const ColorCell& stats = histogram.cell(occupied[at]);
                Cluster& cluster = clusters[best];
                cluster.weight += stats.weight;
                cluster.red += stats.red;
                cluster.green += stats.green;
                cluster.blue += stats.blue;
            }
            if (!changed)
                break;
            for (int e = 0; e < count; ++e) {
                const Cluster& cluster = clusters[e];
                moved[e] = 0;
                if (cluster.weight == 0)
                    continue;
                const double weight = static_cast<double>(cluster.weight);
                const Centroid next{static_cast<double>(cluster.red) / weight, static_cast<double>(cluster.green) / weight,
                                    static_cast<double>(cluster.blue) / weight};
                moved[e] = std::sqrt(NearestCentroid::distance(next, centroids[e]));
                centroids[e] = next;
            }
        }
        for (int e = 0; e < count; ++e)
            if (clusters[e].weight != 0)
                entries[e] = meanOf(clusters[e].red, clusters[e].green, clusters[e].blue, clusters[e].weight);
    }

    EntryColor colors[mostEntries];
    std::int64_t squares[mostEntries];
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
