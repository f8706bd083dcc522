// The palette of a picture without one, built in the pass that writes its
// index bytes.
#include "gp32/Palettizer.h"

void Palettizer::add(const Gp32Color* words, std::size_t count)
{
    if (overflowed_)
        return;
    // Locals, not members: the byte stores below may alias anything, and the
    // compiler would otherwise reload every member after each of them.
    std::uint16_t* const slots = slots_;
    std::uint8_t* const out = next_;
    int visible = visible_;
    bool transparent = transparent_;
    for (std::size_t i = 0; i < count; ++i) {
        const Gp32Color word = words[i];
        if ((word & 1u) == 0) {
            if (!transparent) {
                if (visible >= mostEntries) {
                    overflowed_ = true;
                    return;
                }
                transparent = true;
                transparent_ = true;
            }
            out[i] = 0;
            continue;
        }
        const std::size_t color = word >> 1u;
        std::uint16_t slot = slots[color];
        if (slot == 0) {
            if (visible + (transparent ? 1 : 0) >= mostEntries) {
                overflowed_ = true;
                return;
            }
            ++visible;
            visible_ = visible;
            entries_[visible] = static_cast<Gp32Color>(word & ~1u);
            slot = static_cast<std::uint16_t>(seenMark | (visible & 0xFF));
            slots[color] = slot;
        }
        out[i] = static_cast<std::uint8_t>(slot);
    }
    next_ = out + count;
}

int Palettizer::finish(Gp32Color (&palette)[paletteEntryCount])
{
    const int used = visible_ + (transparent_ ? 1 : 0);
    const int first = transparent_ ? 0 : 1;
    for (int index = 0; index < paletteEntryCount; ++index)
        palette[index] = index < used ? entries_[index + first] : 0;
    if (!transparent_) {
        // Wraps on purpose: the 256th colour wrote 0 and becomes 255.
        for (std::uint8_t* byte = begin_; byte != next_; ++byte)
            *byte = static_cast<std::uint8_t>(*byte - 1u);
    }
    return used;
}
