// The fields of each channel mask, worked out once per picture.
#include "picture/WordChannels.h"

namespace {

int lowestSetBit(std::uint32_t mask)
{
    int bit = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

int highestSetBit(std::uint32_t mask)
{
    int bit = 31;
    while ((mask & 0x80000000u) == 0) {
        mask <<= 1;
        --bit;
    }
    return bit;
}

// Multiplying a field of n < 8 bits by these repeats it at steps of n bits;
// the shift then leaves the top 8 bits: 5 bits give v * 0x21 >> 2, that is
// v << 3 | v >> 2.
struct Widening {
    std::uint32_t multiplier;
    std::uint8_t shift;
};
constexpr Widening wideningOf[8] = {{0, 0}, {0xFF, 0}, {0x55, 0}, {0x49, 1}, {0x11, 0}, {0x21, 2}, {0x41, 4}, {0x81, 6}};

}  // namespace

ChannelField ChannelField::ofMask(std::uint32_t mask)
{
    ChannelField field;
    if (mask == 0)
        return field;
    const int low = lowestSetBit(mask);
    const int bits = highestSetBit(mask) - low + 1;
    field.mask = mask;
    field.low = static_cast<std::uint8_t>(low);
    if (bits >= 8) {
        field.multiplier = 1;
        field.shift = static_cast<std::uint8_t>(bits - 8);
    } else {
        field.multiplier = wideningOf[bits].multiplier;
        field.shift = wideningOf[bits].shift;
    }
    return field;
}

ChannelField ChannelField::opaqueAlpha()
{
    ChannelField field;
    field.absent = 255;
    return field;
}

WordChannels WordChannels::ofMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return {ChannelField::ofMask(blue), ChannelField::ofMask(green), ChannelField::ofMask(red),
            ChannelField::opaqueAlpha()};
}

WordChannels WordChannels::ofMasks(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    WordChannels channels = ofMasks(red, green, blue);
    if (alpha != 0)
        channels.alpha = ChannelField::ofMask(alpha);
    return channels;
}
