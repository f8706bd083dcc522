// Exact counts of every colour of a set of pictures.
#include "gp32/SharedColorCounts.h"

#include <cstring>
#include <new>

#include "gp32/CellCandidates.h"
#include "gp32/NearestEntry.h"
#include "gp32/PaletteLookup.h"
#include "gp32/PixelWords.h"
#include "gp32/UprightColors.h"

namespace {

// Tallies the opaque pixels of several pictures twice over, in a coarse histogram of colour cells
// and in one counter per exact 24-bit colour. The palette is chosen from the histogram, and its
// error is then worked out from the exact counters, so no picture is read again. Memory must be
// allocated first, then pictures added, then the reduction asked for. Both tallies must cover the
// same pixels, since the reduction uses one to skip parts of the other.
constexpr std::size_t chunkPixels = 4096;

}  // namespace

bool SharedColorCounts::allocate()
{
    carriedCount_ = 0;
    return histogram_.allocate() || counters_.allocateZeroed(counterCount * sizeof(std::uint32_t));
}

template <int pixelBytes>
void SharedColorCounts::countRun(const std::uint8_t* pixels, std::size_t count)
{
    constexpr std::size_t blockPixels = 256;
    std::uint32_t words[blockPixels];
    std::uint32_t* const counters = reinterpret_cast<std::uint32_t*>(counters_.data());
    for (std::size_t done = 0; done < count; done += blockPixels) {
        const std::size_t n = count - done < blockPixels ? count - done : blockPixels;
        pixelWords<pixelBytes>(pixels + pixelBytes * done, n, words);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t word = words[i];
            if (!opaqueWord(word))
                continue;
            // Cell (15 bits) and place (9 bits) make a 24-bit index, so it stays below 2^24. Pure
            // red, 255, 0, 0, has cell 0x7C00 and place 0x1C0, hence counter 0xF801C0.
            const std::uint32_t counter = cellOfWord(word) << 9 | placeInCell(word);
            // Zero after the increment means the 32-bit counter has just wrapped, so 2^32 pixels
            // move to the carried list.
            if (++counters[counter] == 0)
                carry(counter);
        }
    }
}

void SharedColorCounts::carry(std::uint32_t counter)
{
    for (int i = 0; i < carriedCount_; ++i) {
        if (carried_[i].counter == counter) {
            ++carried_[i].wraps;
            return;
        }
    }
    // Room is certain: each entry stands for 2^32 pixels of the 2^40 the
    // histogram takes.
    carried_[carriedCount_++] = Carried{counter, 1};
}

// The full count of a colour: its counter plus 2^32 for each wrap. A counter at 5 with one wrap
// stands for 4294967301 pixels.
std::uint64_t SharedColorCounts::weightOf(std::uint32_t counter) const
{
    std::uint32_t count;
    std::memcpy(&count, counters_.data() + sizeof count * counter, sizeof count);
    std::uint64_t weight = count;
    for (int i = 0; i < carriedCount_; ++i)
        if (carried_[i].counter == counter)
            weight += std::uint64_t{carried_[i].wraps} << 32;
    return weight;
}

bool SharedColorCounts::addPicture(const Picture& picture, const ColorKey& key, bool& full)
{
    std::unique_ptr<PixelColor[]> scratch(new (std::nothrow) PixelColor[chunkPixels]);
    // A failed allocation is reported through `full` too, with false returned, so the caller has
    // to look at both.
    if (!scratch) {
        full = true;
        return false;
    }
    // The histogram refuses a run that would pass its limit before it counts
    // any of it, and so must the counters.
    return forEachUprightRun(picture, key, scratch.get(), chunkPixels,
                             [&](const std::uint8_t* run, std::size_t count, int pixelBytes) {
                                 // Once `full` is set, the remaining runs are passed over, which
                                 // keeps the two tallies in step.
                                 if (full || histogram_.add(run, count, pixelBytes)) {
                                     full = true;
                                     return;
                                 }
                                 if (pixelBytes == 3)
                                     countRun<3>(run, count);
                                 else
                                     countRun<4>(run, count);
                             });
}

bool SharedColorCounts::reduce(int mostEntries, ChosenPalette& chosen, Psnr& psnr) const
{
    if (choosePalette(histogram_, mostEntries, true, chosen))
        return true;
    std::unique_ptr<NearestEntry> nearest(new (std::nothrow) NearestEntry);
    std::unique_ptr<PaletteLookup> lookup(new (std::nothrow) PaletteLookup(chosen.palette, chosen.entryCount));
    if (!nearest || nearest->allocate() || !lookup)
        return true;
    nearest->reset(chosen.palette, NearestEntry::firstOpaque(chosen.entryCount), chosen.entryCount);
    std::uint64_t squaredError = 0;
    std::uint64_t pixels = 0;
    for (int cell = 0; cell < colorCellCount; ++cell) {
        // An empty cell has no counter above zero, so its 512 places need not be looked at.
        if (histogram_.cell(cell).weight == 0)
            continue;
        for (std::uint32_t place = 0; place < 512; ++place) {
            const std::uint32_t counter = static_cast<std::uint32_t>(cell) << 9 | place;
            const std::uint64_t weight = weightOf(counter);
            if (weight == 0)
                continue;
            // Undoes the split into cell and place: the cell holds the upper five bits of each
            // channel, the place the lower three. Red 100 was stored as 12 and 4, and 12 x 8 + 4
            // gives 100 again.
            const std::uint8_t red = static_cast<std::uint8_t>((cell >> 10) << 3 | place >> 6);
            const std::uint8_t green = static_cast<std::uint8_t>(((cell >> 5) & 31) << 3 | (place >> 3 & 7));
            const std::uint8_t blue = static_cast<std::uint8_t>((cell & 31) << 3 | (place & 7));
            // As --use-palette --reduce maps it: a colour an entry holds
            // takes that entry, any other the nearest from 1.
            const std::uint16_t held = lookup->entryOf(Gp32Encoding::encode(blue, green, red, 255));
            const int entry = held != PaletteLookup::none ? held : nearest->nearest(red, green, blue);
            const PixelColor shown = decodeGp32Color(chosen.palette[entry]);
            const EntryColor color{shown.red, shown.green, shown.blue};
            // Each distinct colour is mapped once and its error multiplied by its pixels: 1000
            // pixels at squared distance 12 add 12000.
            squaredError += weight * static_cast<std::uint64_t>(squaredDistance(color, red, green, blue));
            pixels += weight;
        }
    }
    // With no pixel counted, or no error at all, the result is the exact one, printed "inf".
    psnr = psnrOf(squaredError, pixels);
    return false;
}
