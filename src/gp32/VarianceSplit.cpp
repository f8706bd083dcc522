// Cutting the colour cells into boxes of least spread, on cumulative sums
// over the 32 x 32 x 32 grid so that any box's sums cost eight lookups.
#include "gp32/VarianceSplit.h"

#include <memory>
#include <new>

#include "gp32/ColorLevels.h"

namespace {

constexpr int side = 33;  // one more than the levels: index 0 is below every cell

// Sums over cells: the unsigned ones exact, wrapping in differences and
// coming back right; `cellSpread` the sum of each cell's |sum|² / weight,
// what the box's squared distances would add up to if each cell's colours
// stood at their mean. The spread inside a cell is left out: no cut between
// cells can lower it.
struct Moments {
    std::uint64_t weight = 0, red = 0, green = 0, blue = 0;
    double cellSpread = 0.0;

    Moments& operator+=(const Moments& other)
    {
        weight += other.weight, red += other.red, green += other.green, blue += other.blue;
        cellSpread += other.cellSpread;
        return *this;
    }
    Moments& operator-=(const Moments& other)
    {
        weight -= other.weight, red -= other.red, green -= other.green, blue -= other.blue;
        cellSpread -= other.cellSpread;
        return *this;
    }
};

Moments operator-(Moments left, const Moments& right) { return left -= right; }
Moments operator+(Moments left, const Moments& right) { return left += right; }

double squaredSumOverWeight(const Moments& m)
{
    const double red = static_cast<double>(m.red), green = static_cast<double>(m.green), blue = static_cast<double>(m.blue);
    return (red * red + green * green + blue * blue) / static_cast<double>(m.weight);
}

// The cells with red in (red0, red1], green in (green0, green1], blue in
// (blue0, blue1], counted in levels + 1.
struct Box {
    int low[3] = {0, 0, 0};
    int high[3] = {side - 1, side - 1, side - 1};
    int volume() const { return (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]); }
};

class Cumulative {
public:
    explicit Cumulative(Moments* table) : table_(table) {}

    // table(r, g, b) = the sums of every cell below r, g and b on each channel.
    void fill(const ColorHistogram& histogram)
    {
        for (int i = 0; i < side * side * side; ++i)
            table_[i] = Moments{};
        for (int red = 1; red < side; ++red) {
            Moments area[side];
            for (int green = 1; green < side; ++green) {
                Moments line;
                for (int blue = 1; blue < side; ++blue) {
                    const ColorCell& cell = histogram.cell((red - 1) << 10 | (green - 1) << 5 | (blue - 1));
                    Moments own{cell.weight, cell.red, cell.green, cell.blue, 0.0};
                    if (cell.weight > 0)
                        own.cellSpread = squaredSumOverWeight(own);
                    line += own;
                    area[blue] += line;
                    at(red, green, blue) = at(red - 1, green, blue) + area[blue];
                }
            }
        }
    }

    // Unsigned sums wrap in the differences below and come back right.
    Moments sum(const Box& box) const
    {
        const int* l = box.low;
        const int* h = box.high;
        return at(h[0], h[1], h[2]) - at(h[0], h[1], l[2]) - at(h[0], l[1], h[2]) + at(h[0], l[1], l[2]) -
               at(l[0], h[1], h[2]) + at(l[0], h[1], l[2]) + at(l[0], l[1], h[2]) - at(l[0], l[1], l[2]);
    }

    // The sums of the part of `box` below `cut` on `axis`.
    Moments below(const Box& box, int axis, int cut) const
    {
        Box part = box;
        part.high[axis] = cut;
        return sum(part);
    }

private:
    Moments& at(int red, int green, int blue) { return table_[(red * side + green) * side + blue]; }
    const Moments& at(int red, int green, int blue) const { return table_[(red * side + green) * side + blue]; }

    Moments* table_;
};


// The sum of squared distances of the box's cell means to the box's mean,
// each cell counted as its weight.
double spread(const Moments& m)
{
    if (m.weight == 0)
        return 0.0;
    return m.cellSpread - squaredSumOverWeight(m);
}

// Splitting a box changes its spread by the difference of the two halves'
// squaredSumOverWeight() and the whole's: the best cut makes their sum largest.
struct Cut {
    double gain = -1.0;
    int axis = -1;
    int at = 0;
};

Cut bestCut(const Cumulative& sums, const Box& box)
{
    const Moments whole = sums.sum(box);
    Cut best;
    for (int axis = 0; axis < 3; ++axis) {
        for (int at = box.low[axis] + 1; at < box.high[axis]; ++at) {
            const Moments lower = sums.below(box, axis, at);
            if (lower.weight == 0)
                continue;
            const Moments upper = whole - lower;
            if (upper.weight == 0)
                break;
            const double gain = squaredSumOverWeight(lower) + squaredSumOverWeight(upper);
            if (gain > best.gain) {
                best.gain = gain;
                best.axis = axis;
                best.at = at;
            }
        }
    }
    return best;
}

}  // namespace

bool splitByVariance(const ColorHistogram& histogram, int boxCount, Levels* means, int& count)
{
    count = 0;
    std::unique_ptr<Moments[]> table(new (std::nothrow) Moments[side * side * side]);
    if (!table)
        return true;
    Cumulative sums(table.get());
    sums.fill(histogram);

    constexpr int mostBoxes = 256;
    boxCount = boxCount < 1 ? 1 : boxCount > mostBoxes ? mostBoxes : boxCount;
    Box boxes[mostBoxes];
    double spreads[mostBoxes] = {};
    int made = 1;
    spreads[0] = spread(sums.sum(boxes[0]));
    while (made < boxCount) {
        // The box that spreads most and can still be cut.
        int widest = -1;
        for (int i = 0; i < made; ++i)
            if (spreads[i] > 0.0 && (widest < 0 || spreads[i] > spreads[widest]))
                widest = i;
        if (widest < 0)
            break;
        const Cut cut = bestCut(sums, boxes[widest]);
        if (cut.axis < 0) {
            spreads[widest] = 0.0;
            continue;
        }
        Box& lower = boxes[widest];
        Box& upper = boxes[made];
        upper = lower;
        lower.high[cut.axis] = cut.at;
        upper.low[cut.axis] = cut.at;
        spreads[widest] = lower.volume() > 1 ? spread(sums.sum(lower)) : 0.0;
        spreads[made] = upper.volume() > 1 ? spread(sums.sum(upper)) : 0.0;
        ++made;
    }

    for (int i = 0; i < made; ++i) {
        const Moments m = sums.sum(boxes[i]);
        if (m.weight == 0)
            continue;
        means[count++] = Levels{static_cast<std::uint8_t>(nearestLevel5ToMean(m.red, m.weight)),
                                 static_cast<std::uint8_t>(nearestLevel5ToMean(m.green, m.weight)),
                                 static_cast<std::uint8_t>(nearestLevel5ToMean(m.blue, m.weight))};
    }
    return false;
}
