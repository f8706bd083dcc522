// The palette entry nearest an 8-bit colour: the smallest sum of squared
// differences of red, green and blue against the entry's 5-bit channels
// widened, the lowest index where two are equally near. Exact, and fast
// enough to run for every pixel of a large picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gp32/CellCandidates.h"
#include "gp32/ColorEncoding.h"
#include "gp32/PixelWords.h"
#include "picture/PixelFormat.h"

// What a mapping cost: the summed squared differences over the pixels it
// mapped (alpha above 128), and how many there were.
struct MappingTotals {
    std::uint64_t squaredError = 0;
    std::uint64_t pixels = 0;
};

class NearestEntry {
public:
    // Takes the memory of the tables (about 3 MiB); true when it cannot
    // be had.
    [[nodiscard]] bool allocate();

    // Searches entries first to count - 1 of `palette` (flag bits ignored)
    // from now on; count - first from 1 to 256. A picture reduced with
    // entry 0 kept for transparency searches from 1; one mapped onto a
    // shared palette searches from firstOpaque(count).
    void reset(const Gp32Color* palette, int first, int count);

    // Entry 0 is only taken when it is the palette's only entry.
    static int firstOpaque(int count) { return count > 1 ? 1 : 0; }

    std::uint8_t nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        const std::uint32_t word = std::uint32_t{blue} | std::uint32_t{green} << 8 | std::uint32_t{red} << 16;
        const std::uint32_t state = states_[cellOfWord(word)];
        const int position = state < searched ? tables_[state + placeInCell(word)] : search(word);
        return static_cast<std::uint8_t>(first_ + position);
    }

    // The widened colour of entry `index` (first to count - 1).
    const EntryColor& colorOf(int index) const { return colors_[index - first_]; }

    // Gives each of the `count` pixels its nearest entry in `indices`, or
    // `transparentIndex` when its alpha is 128 or less, and adds the mapped
    // pixels and their squared differences to `totals`. `pixels` holds
    // pixels of `pixelBytes` bytes, 3 or 4 (see PixelWords.h).
    void mapRun(const std::uint8_t* pixels, std::size_t count, int pixelBytes, std::uint8_t* indices,
                std::uint8_t transparentIndex, MappingTotals& totals);
    void mapRun(const PixelColor* pixels, std::size_t count, std::uint8_t* indices, std::uint8_t transparentIndex,
                MappingTotals& totals)
    {
        mapRun(reinterpret_cast<const std::uint8_t*>(pixels), count, 4, indices, transparentIndex, totals);
    }

private:
    // A cell's state is where its table starts: the position of the
    // nearest entry for each of its 512 colours. A cell that one entry wins
    // whole shares the table of that entry, all of one position; one that
    // several entries share gets its own once it is met often enough (the
    // cost of a table is repaid by a few dozen pixels). Until then its state
    // is from `searched` on: its list of candidates (start in the arena << 9
    // | count), or `unknown` before it is first met.
    static constexpr std::uint32_t searched = std::uint32_t{1} << 31;
    static constexpr std::uint32_t unknown = 0xFFFFFFFFu;
    static constexpr std::size_t tableBytes = 512;
    static constexpr int sharedTables = CellCandidates::mostEntries;
    static constexpr int mostTables = sharedTables + 4096;
    static constexpr std::size_t arenaBytes = std::size_t{1} << 19;
    static constexpr std::uint8_t busy = 48;

    int search(std::uint32_t word);
    template <int pixelBytes>
    void mapBlock(const std::uint8_t* pixels, std::size_t count, std::uint8_t* indices, std::uint8_t transparentIndex,
                  MappingTotals& totals);
    std::uint32_t settle(int cell);
    int nearestOf(const std::uint8_t* list, int count, std::int32_t red, std::int32_t green, std::int32_t blue) const;
    void fillTable(int cell, const std::uint8_t* list, int count, std::uint8_t* table) const;

    CellCandidates candidates_;
    EntryColor colors_[CellCandidates::mostEntries];
    // The entries as pixel words (PixelWords.h), alpha 0 and alpha 255.
    std::uint32_t words_[CellCandidates::mostEntries] = {};
    std::uint32_t opaqueWords_[CellCandidates::mostEntries] = {};
    int first_ = 0;
    int count_ = 1;
    std::unique_ptr<std::uint32_t[]> states_;
    std::unique_ptr<std::uint8_t[]> meetings_;  // how often each searched cell was met
    std::unique_ptr<std::uint8_t[]> arena_;
    std::size_t arenaUsed_ = 0;
    std::unique_ptr<std::uint8_t[]> tables_;
    int tablesUsed_ = 0;
};
