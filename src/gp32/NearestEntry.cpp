// Nearest palette entries: a cell's candidates narrowed once to those that
// are nearest somewhere in it, then a table of answers for its 512 colours
// when it is single or busy.
#include "gp32/NearestEntry.h"

#include <algorithm>
#include <new>

namespace {

// True when entry `other` is at least as near as `entry` at every point of
// the box [low, low + 7]³, strictly where ties go to `entry`: `entry` is then
// never the nearest there. The difference of the two squared distances is
// linear in the point, so its largest value is at a corner.
bool outdoes(const EntryColor& other, bool otherFirst, const EntryColor& entry, const std::int32_t (&low)[3])
{
    const std::int32_t a[3] = {other.red, other.green, other.blue};
    const std::int32_t b[3] = {entry.red, entry.green, entry.blue};
    // |p - other|² - |p - entry|² = |other|² - |entry|² + 2 p . (entry - other)
    std::int32_t largest = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t slope = 2 * (b[axis] - a[axis]);
        largest += a[axis] * a[axis] - b[axis] * b[axis] + slope * (slope > 0 ? low[axis] + 7 : low[axis]);
    }
    return otherFirst ? largest <= 0 : largest < 0;
}

}  // namespace

bool NearestEntry::allocate()
{
    states_.reset(new (std::nothrow) std::uint32_t[colorCellCount]);
    meetings_.reset(new (std::nothrow) std::uint8_t[colorCellCount]);
    arena_.reset(new (std::nothrow) std::uint8_t[arenaBytes]);
    tables_.reset(new (std::nothrow) std::uint8_t[mostTables * tableBytes]);
    if (!states_ || !meetings_ || !arena_ || !tables_ || candidates_.allocate())
        return true;
    for (int position = 0; position < sharedTables; ++position)
        std::fill(tables_.get() + position * tableBytes, tables_.get() + (position + 1) * tableBytes,
                  static_cast<std::uint8_t>(position));
    // The arena starts with every position: the list of a cell that finds
    // it full.
    for (int i = 0; i < CellCandidates::mostEntries; ++i)
        arena_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return false;
}

void NearestEntry::reset(const Gp32Color* palette, int first, int count)
{
    first_ = std::clamp(first, 0, paletteEntryCount - 1);
    count_ = std::clamp(count - first_, 1, CellCandidates::mostEntries);
    for (int i = 0; i < count_; ++i) {
        const PixelColor color = decodeGp32Color(palette[first_ + i]);
        colors_[i] = EntryColor{color.red, color.green, color.blue};
    }
    candidates_.reset(colors_, count_);
    std::fill(states_.get(), states_.get() + colorCellCount, unknown);
    arenaUsed_ = CellCandidates::mostEntries;
    tablesUsed_ = sharedTables;
}

std::uint32_t NearestEntry::settle(int cell)
{
    std::uint8_t candidates[CellCandidates::mostEntries];
    const int candidateCount = candidates_.listFor(cell, candidates);
    const std::int32_t low[3] = {(cell >> 10) * 8, ((cell >> 5) & 31) * 8, (cell & 31) * 8};
    // Each candidate against the few that reach the whole box soonest is
    // enough to drop nearly all that never win; the search stays exact.
    constexpr int rivals = 6;
    int rival[rivals];
    std::int32_t rivalReach[rivals];
    int rivalCount = 0;
    for (int i = 0; i < candidateCount; ++i) {
        const EntryColor& e = colors_[candidates[i]];
        std::int32_t reach = 0;
        const std::int32_t value[3] = {e.red, e.green, e.blue};
        for (int axis = 0; axis < 3; ++axis) {
            const std::int32_t far = std::max(value[axis] - low[axis], low[axis] + 7 - value[axis]);
            reach += far * far;
        }
        int at = rivalCount < rivals ? rivalCount++ : rivals;
        while (at > 0 && rivalReach[at - 1] > reach) {
            if (at < rivals) {
                rival[at] = rival[at - 1];
                rivalReach[at] = rivalReach[at - 1];
            }
            --at;
        }
        if (at < rivals) {
            rival[at] = candidates[i];
            rivalReach[at] = reach;
        }
    }
    std::uint8_t kept[CellCandidates::mostEntries];
    int count = 0;
    for (int i = 0; i < candidateCount; ++i) {
        const int position = candidates[i];
        bool beaten = false;
        for (int r = 0; r < rivalCount && !beaten; ++r)
            beaten = rival[r] != position && outdoes(colors_[rival[r]], rival[r] < position, colors_[position], low);
        if (!beaten)
            kept[count++] = static_cast<std::uint8_t>(position);
    }

    std::uint32_t state;
    if (count == 1) {
        state = static_cast<std::uint32_t>(kept[0] * tableBytes);
    } else if (arenaBytes - arenaUsed_ >= static_cast<std::size_t>(count)) {
        std::copy(kept, kept + count, arena_.get() + arenaUsed_);
        state = searched | static_cast<std::uint32_t>(arenaUsed_ << 9 | static_cast<std::size_t>(count));
        arenaUsed_ += static_cast<std::size_t>(count);
    } else {
        state = searched | static_cast<std::uint32_t>(count_);  // every position, from the arena's start
    }
    states_[static_cast<std::size_t>(cell)] = state;
    meetings_[static_cast<std::size_t>(cell)] = 0;
    return state;
}

int NearestEntry::nearestOf(const std::uint8_t* list, int count, std::int32_t red, std::int32_t green,
                            std::int32_t blue) const
{
    int best = list[0];
    std::int32_t bestDistance = squaredDistance(colors_[best], red, green, blue);
    for (int k = 1; k < count; ++k) {
        const std::int32_t distance = squaredDistance(colors_[list[k]], red, green, blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = list[k];
        }
    }
    return best;
}

void NearestEntry::fillTable(int cell, const std::uint8_t* list, int count, std::uint8_t* table) const
{
    const std::int32_t red = (cell >> 10) * 8, green = ((cell >> 5) & 31) * 8, blue = (cell & 31) * 8;
    for (std::int32_t r = 0; r < 8; ++r)
        for (std::int32_t g = 0; g < 8; ++g)
            for (std::int32_t b = 0; b < 8; ++b)
                *table++ = static_cast<std::uint8_t>(nearestOf(list, count, red + r, green + g, blue + b));
}

int NearestEntry::search(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const int cell = cellOf(red, green, blue);
    std::uint32_t state = states_[static_cast<std::size_t>(cell)];
    if (state == unknown)
        state = settle(cell);
    if (state < searched)
        return tables_[state + colorInCell(red, green, blue)];
    const std::uint8_t* const list = arena_.get() + ((state & ~searched) >> 9);
    const int count = static_cast<int>(state & 511u);
    std::uint8_t& meetings = meetings_[static_cast<std::size_t>(cell)];
    if (++meetings >= busy && tablesUsed_ < mostTables) {
        std::uint8_t* const table = tables_.get() + static_cast<std::size_t>(tablesUsed_) * tableBytes;
        fillTable(cell, list, count, table);
        states_[static_cast<std::size_t>(cell)] = static_cast<std::uint32_t>(tablesUsed_) * static_cast<std::uint32_t>(tableBytes);
        ++tablesUsed_;
        return table[colorInCell(red, green, blue)];
    }
    if (meetings == 255)
        meetings = busy;  // no table left: the count stays where it is
    return nearestOf(list, count, red, green, blue);
}

void NearestEntry::mapRun(const PixelColor* pixels, std::size_t count, std::uint8_t* indices,
                          std::uint8_t transparentIndex, MappingTotals& totals)
{
    // Locals, not members: the byte stores below may alias anything, and the
    // compiler would otherwise reload every member after each of them.
    const std::uint32_t* const states = states_.get();
    const std::uint8_t* const tables = tables_.get();
    const EntryColor* const colors = colors_;
    const int first = first_;
    std::uint64_t error = 0;
    std::uint64_t mapped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PixelColor pixel = pixels[i];
        if (pixel.alpha <= 128) {
            indices[i] = transparentIndex;
            continue;
        }
        ++mapped;
        const std::uint32_t state = states[cellOf(pixel.red, pixel.green, pixel.blue)];
        const int position = state < searched ? tables[state + colorInCell(pixel.red, pixel.green, pixel.blue)]
                                              : search(pixel.red, pixel.green, pixel.blue);
        indices[i] = static_cast<std::uint8_t>(first + position);
        error += static_cast<std::uint32_t>(squaredDistance(colors[position], pixel.red, pixel.green, pixel.blue));
    }
    totals.squaredError += error;
    totals.pixels += mapped;
}
