// How the 16- and 32-bit pixel words of a picture hold their colour channels.
#pragma once

#include <cstdint>

// One channel: the bits of the word under `mask`, shifted down to the mask's
// lowest set bit, make a field as wide as from the mask's lowest to its
// highest set bit. It is widened to 8 bits by repeating its bits from the top
// (5 bits: v << 3 | v >> 2), or cut to its top 8 bits when it is wider: one
// multiplication that repeats the field, then one shift that keeps 8 bits.
struct ChannelField {
    std::uint32_t mask = 0;
    std::uint32_t multiplier = 0;  // 0 for an empty mask: the channel is 0
    std::uint8_t low = 0;
    std::uint8_t shift = 0;
    std::uint8_t absent = 0;  // ORed in: 255 for an alpha channel that has no mask

    static ChannelField ofMask(std::uint32_t mask);
    static ChannelField opaqueAlpha();

    std::uint8_t decode(std::uint32_t word) const
    {
        return static_cast<std::uint8_t>((((word & mask) >> low) * multiplier) >> shift | absent);
    }
};

struct WordChannels {
    ChannelField blue;
    ChannelField green;
    ChannelField red;
    ChannelField alpha;

    // Red, green and blue masks, and the alpha mask when the file has one.
    static WordChannels ofMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    static WordChannels ofMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha);
    // The words of an uncompressed 16-bit bitmap: 5 bits each of red (14-10),
    // green (9-5) and blue (4-0), bit 15 unused, opaque.
    static WordChannels fiveFiveFive() { return ofMasks(0x7C00, 0x03E0, 0x001F); }
};

// How the words of a 32-bit picture are read. Nearly every file stores the
// bytes blue, green, red and alpha (or a fourth byte that is not alpha);
// those are taken as they lie, a block at a time. Any other masks are
// decoded by the picture's WordChannels, word by word.
enum class Words32 : std::uint8_t {
    blueGreenRedAlpha,
    blueGreenRedOpaque,  // the fourth byte unused: alpha 255
    byMasks,
};
