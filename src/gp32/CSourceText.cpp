// The hexadecimal text of the C source array. Nearly all of the file is this
// text, eight bytes for each pixel, so it is built without a table or a
// branch: plain integer arithmetic on each value's eight bytes at once, a
// loop the compiler turns into vector code that handles many values together.
#include "gp32/CSourceText.h"

#include <cstring>

#include "gp32/VectorClones.h"

namespace {

// "0x", then four digits, then ", ": the bytes in the order of a little-endian word.
constexpr std::uint64_t valueFrame = 0x202C000000007830u;

// The digits of `value` (below 65536), most significant first, as the four
// bytes of a little-endian word.
GP32_ALWAYS_INLINE std::uint32_t hexDigitsOf(std::uint32_t value)
{
    // One nibble a byte: the top nibble in the lowest byte, printed first.
    const std::uint32_t nibbles =
        value >> 12 | (value & 0x0F00u) | (value << 12 & 0x000F0000u) | (value << 24 & 0x0F000000u);
    // 1 in each byte whose nibble is over 9: adding 6 carries into bit 4 then,
    // and no byte carries into the next.
    const std::uint32_t letters = (nibbles + 0x06060606u) >> 4 & 0x01010101u;
    // '0' + n, and seven more for a letter: 'A' is '0' + 17.
    return nibbles + 0x30303030u + letters * 7u;
}

GP32_ALWAYS_INLINE void putValue(std::uint8_t* at, Rgb565 value)
{
    std::uint64_t text = valueFrame | std::uint64_t{hexDigitsOf(value)} << 16;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    text = __builtin_bswap64(text);
#endif
    std::memcpy(at, &text, cSourceValueBytes);
}

GP32_ALWAYS_INLINE void putFullLines(std::uint8_t* __restrict at, const Rgb565* __restrict values, std::size_t lines)
{
    for (std::size_t line = 0; line < lines; ++line) {
        std::uint8_t* text = at + line * cSourceLineBytes;
        const Rgb565* lineValues = values + line * cSourceValuesPerLine;
        text[0] = '\t';
        for (std::size_t k = 0; k < cSourceValuesPerLine; ++k)
            putValue(text + 1 + k * cSourceValueBytes, lineValues[k]);
        text[cSourceLineBytes - 1] = '\n';
    }
}

GP32_ALWAYS_INLINE std::size_t putLines(std::uint8_t* at, const Rgb565* values, std::size_t count)
{
    const std::size_t lines = count / cSourceValuesPerLine;
    putFullLines(at, values, lines);
    std::uint8_t* end = at + lines * cSourceLineBytes;
    const std::size_t rest = count % cSourceValuesPerLine;
    if (rest != 0) {
        *end++ = '\t';
        for (std::size_t k = 0; k < rest; ++k, end += cSourceValueBytes)
            putValue(end, values[lines * cSourceValuesPerLine + k]);
    }
    return static_cast<std::size_t>(end - at);
}

}  // namespace

GP32_VECTOR_KERNEL(std::size_t, putValueLines, (std::uint8_t* at, const Rgb565* values, std::size_t count),
                   (at, values, count), return putLines(at, values, count);)
