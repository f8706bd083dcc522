// Nearest palette entries: a cell's candidates narrowed once to those that
// are nearest somewhere in it, then a table of answers for its 512 colours
// when one entry wins it whole or it is busy.
#include "gp32/NearestEntry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gp32/PixelWords.h"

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
    states_.reset(new (std::nothrow) std::uint32_t[colorCellCount + 1]);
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
        words_[i] = std::uint32_t{color.blue} | std::uint32_t{color.green} << 8 | std::uint32_t{color.red} << 16;
        opaqueWords_[i] = words_[i] | 0xFF000000u;
    }
    candidates_.reset(colors_, count_);
    std::fill(states_.get(), states_.get() + colorCellCount, unknown);
    states_[colorCellCount] = 0;  // the table of position 0, for transparent pixels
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
    // The squared distance to a candidate is the sum of one term a channel,
    // each taking 8 values across the cell: 24 terms a candidate, then
    // additions only.
    const std::int32_t low[3] = {(cell >> 10) * 8, ((cell >> 5) & 31) * 8, (cell & 31) * 8};
    std::int32_t best[tableBytes];
    std::uint8_t places[tableBytes];
    for (int k = 0; k < count; ++k) {
        const EntryColor& entry = colors_[list[k]];
        const std::int32_t value[3] = {entry.red, entry.green, entry.blue};
        std::int32_t terms[3][8];
        for (int axis = 0; axis < 3; ++axis)
            for (int step = 0; step < 8; ++step) {
                const std::int32_t d = low[axis] + step - value[axis];
                terms[axis][step] = d * d;
            }
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g) {
                std::int32_t* const row = best + (r * 8 + g) * 8;
                std::uint8_t* const rowPlaces = places + (r * 8 + g) * 8;
                const std::int32_t base = terms[0][r] + terms[1][g];
                for (int b = 0; b < 8; ++b) {
                    const std::int32_t distance = base + terms[2][b];
                    // Strictly nearer only: a tie stays with the earlier,
                    // lower position.
                    if (k == 0 || distance < row[b]) {
                        row[b] = distance;
                        rowPlaces[b] = static_cast<std::uint8_t>(k);
                    }
                }
            }
    }
    for (std::size_t i = 0; i < tableBytes; ++i)
        table[i] = list[places[i]];
}

int NearestEntry::search(std::uint32_t word)
{
    const int cell = static_cast<int>(cellOfWord(word));
    std::uint32_t state = states_[static_cast<std::size_t>(cell)];
    if (state == unknown)
        state = settle(cell);
    if (state < searched)
        return tables_[state + placeInCell(word)];
    const std::uint8_t* const list = arena_.get() + ((state & ~searched) >> 9);
    const int count = static_cast<int>(state & 511u);
    std::uint8_t& meetings = meetings_[static_cast<std::size_t>(cell)];
    if (meetings < busy)
        ++meetings;
    if (meetings == busy && tablesUsed_ < mostTables) {
        std::uint8_t* const table = tables_.get() + static_cast<std::size_t>(tablesUsed_) * tableBytes;
        fillTable(cell, list, count, table);
        state = static_cast<std::uint32_t>(static_cast<std::size_t>(tablesUsed_) * tableBytes);
        states_[static_cast<std::size_t>(cell)] = state;
        ++tablesUsed_;
        return table[placeInCell(word)];
    }
    return nearestOf(list, count, static_cast<std::int32_t>(word >> 16 & 255u), static_cast<std::int32_t>(word >> 8 & 255u),
                     static_cast<std::int32_t>(word & 255u));
}

template <int pixelBytes>
void NearestEntry::mapBlock(const std::uint8_t* pixels, std::size_t count, std::uint8_t* indices,
                            std::uint8_t transparentIndex, MappingTotals& totals)
{
    // A block small enough for the first-level cache at a time, each step
    // in a loop of its own: the lookups of different pixels then overlap,
    // and the loops without lookups are simple enough for the compiler to
    // vectorise. Locals, not members: the byte stores may alias anything,
    // and the compiler would otherwise reload every member after each of
    // them.
    constexpr std::size_t blockPixels = 256;
    std::uint32_t words[blockPixels];
    std::uint32_t cells[blockPixels];
    std::uint32_t places[blockPixels];
    std::uint32_t shown[blockPixels];
    const std::uint32_t* const states = states_.get();
    const std::uint8_t* const tables = tables_.get();
    // 3-byte pixels are all opaque: their entries' words carry alpha 255
    // at once, as theirs do.
    const std::uint32_t* const entryWords = pixelBytes == 3 ? opaqueWords_ : words_;
    const std::uint8_t first = static_cast<std::uint8_t>(first_);
    auto opaque = [&words](std::size_t i) { return pixelBytes == 3 || opaqueWord(words[i]); };
    for (std::size_t done = 0; done < count; done += blockPixels) {
        const std::size_t n = count - done < blockPixels ? count - done : blockPixels;
        std::uint8_t* const out = indices + done;
        pixelWords<pixelBytes>(pixels + pixelBytes * done, n, words);
        // A transparent pixel looks up the cell past the last, whose state
        // always gives position 0, and its output is replaced below.
        for (std::size_t i = 0; i < n; ++i) {
            cells[i] = opaque(i) ? cellOfWord(words[i]) : colorCellCount;
            places[i] = placeInCell(words[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t state = states[cells[i]];
            const int position = state < searched ? tables[state + places[i]] : search(words[i]);
            out[i] = static_cast<std::uint8_t>(first + position);
            shown[i] = entryWords[position];
        }
        // The entry's colour with the pixel's own alpha; a transparent
        // pixel shows itself: no difference counted.
        std::uint32_t mapped = static_cast<std::uint32_t>(n);
        if (pixelBytes == 4) {
            for (std::size_t i = 0; i < n; ++i) {
                const bool seen = opaque(i);
                out[i] = seen ? out[i] : transparentIndex;
                shown[i] = seen ? shown[i] | (words[i] & 0xFF000000u) : words[i];
                mapped -= seen ? 0u : 1u;
            }
        }
        // The squared differences as a sum over the bytes of both words,
        // which the compiler turns into multiply-adds of 16-bit lanes. At
        // most 256 x 195075: no wrap in 32 bits.
        const std::uint8_t* const wanted = reinterpret_cast<const std::uint8_t*>(words);
        const std::uint8_t* const got = reinterpret_cast<const std::uint8_t*>(shown);
        std::uint32_t error = 0;
        for (std::size_t k = 0; k < 4 * n; ++k) {
            const std::int32_t d = std::int32_t{wanted[k]} - std::int32_t{got[k]};
            error += static_cast<std::uint32_t>(d * d);
        }
        totals.squaredError += error;
        totals.pixels += mapped;
    }
}

void NearestEntry::mapRun(const std::uint8_t* pixels, std::size_t count, int pixelBytes, std::uint8_t* indices,
                          std::uint8_t transparentIndex, MappingTotals& totals)
{
    if (pixelBytes == 3)
        mapBlock<3>(pixels, count, indices, transparentIndex, totals);
    else
        mapBlock<4>(pixels, count, indices, transparentIndex, totals);
}
