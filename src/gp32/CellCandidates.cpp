// Lists of the palette entries that can be nearest inside a colour cell.
#include "gp32/CellCandidates.h"

#include <algorithm>
#include <new>

// Narrows the palette for a colour cell in two passes of one test: the full palette is pruned
// against a block of eight cells, then the block's survivors against the cell alone. The cells of
// a block share the first result, kept in a common arena and found through a packed place word.
// Memory has to be taken first, then entries set by reset(), then lists asked for.
bool CellCandidates::allocate()
{
    places_.reset(new (std::nothrow) Place[blockCount]);
    arena_.reset(new (std::nothrow) std::uint8_t[arenaBytes]);
    for (int i = 0; i < mostEntries; ++i)
        allPositions_[i] = static_cast<std::uint8_t>(i);
    entries_ = nullptr;
    entryCount_ = 0;
    return !places_ || !arena_;
}

void CellCandidates::reset(const EntryColor* entries, int count)
{
    entries_ = entries;
    entryCount_ = std::clamp(count, 1, mostEntries);
    // Zero can mark a list not made yet, because a made one holds at least one entry and so has a
    // count above 0 in its low nine bits.
    std::fill(places_.get(), places_.get() + blockCount, Place{0});
    arenaUsed_ = 0;
}

int CellCandidates::listFor(int cell, std::uint8_t* positions)
{
    const int red = cell >> 10, green = (cell >> 5) & 31, blue = cell & 31;
    const int block = ((red >> blockShift) * blockSide + (green >> blockShift)) * blockSide + (blue >> blockShift);
    const Place place = places_[static_cast<std::size_t>(block)];
    const std::uint8_t* from;
    int count;
    std::uint8_t unkept[mostEntries];
    if (place != 0) {
        from = arena_.get() + (place >> 9);
        count = static_cast<int>(place & 511u);
    } else {
        constexpr std::int32_t width = 8 << blockShift;
        // The length is unknown before pruning, so room for the longest possible list is required.
        // With 64 entries or fewer, 4096 blocks need at most 262,144 bytes and all lists fit.
        const std::int32_t low[3] = {(red >> blockShift) * width, (green >> blockShift) * width,
                                     (blue >> blockShift) * width};
        // Once the arena is full, a block's list is made again each time.
        const bool keep = arenaBytes - arenaUsed_ >= static_cast<std::size_t>(entryCount_);
        std::uint8_t* const out = keep ? arena_.get() + arenaUsed_ : unkept;
        count = prune(allPositions_, entryCount_, low, width, out);
        if (keep) {
            places_[static_cast<std::size_t>(block)] = static_cast<Place>(arenaUsed_ << 9 | static_cast<std::size_t>(count));
            arenaUsed_ += static_cast<std::size_t>(count);
        }
        from = out;
    }
    const std::int32_t low[3] = {red * 8, green * 8, blue * 8};
    return prune(from, count, low, 8, positions);
}

int CellCandidates::prune(const std::uint8_t* from, int count, const std::int32_t (&low)[3], std::int32_t width,
                          std::uint8_t* out) const
{
    // Squared distances from each entry to the nearest and to the farthest
    // point of the box.
    std::int32_t nearest[mostEntries];
    std::int32_t bound = INT32_MAX;
    const std::int32_t high[3] = {low[0] + width - 1, low[1] + width - 1, low[2] + width - 1};
    for (int i = 0; i < count; ++i) {
        const EntryColor& entry = entries_[from[i]];
        const std::int32_t value[3] = {entry.red, entry.green, entry.blue};
        std::int32_t near = 0, far = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const std::int32_t below = low[axis] - value[axis], above = value[axis] - high[axis];
            const std::int32_t outside = std::max(std::max(below, above), 0);
            const std::int32_t reach = std::max(value[axis] - low[axis], high[axis] - value[axis]);
            near += outside * outside;
            far += reach * reach;
        }
        nearest[i] = near;
        bound = std::min(bound, far);
    }
    int kept = 0;
    // The entry that set the bound passes its own test, so the list is not empty. For the box 0 to
    // 7, black reaches 3 x 49 = 147 at the farthest; an entry of red 20 alone is 13 x 13 = 169
    // away at the nearest and drops out.
    for (int i = 0; i < count; ++i)
        if (nearest[i] <= bound)
            out[kept++] = from[i];
    return kept;
}
