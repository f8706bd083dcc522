// The layout of one fuzz input, shared by the fuzz target and the seed maker:
// three option bytes, the fields the options ask for, then the bitmap or PNG
// file itself.
//
//   byte 0, bits 0-2  the output kind (OutputKind below)
//   byte 0, bit 3     set: no -f at all, so the default vertical flip
//   byte 0, bit 4     set: a PNG's chunk checksums are made right before it is
//                     converted, so that mutations reach past the checksum
//                     test into the image data
//   byte 0, bit 5     set: --key, with the colour that follows
//   byte 0, bit 6     set: --use-palette, with the file that follows
//   byte 0, bit 7     set: the colour options that follow (--reduce,
//                     --colors, --dither)
//   bytes 1-2         four nibbles, low nibble of byte 1 first: the letters
//                     of -f in order (letterForNibble); a nibble 0 ends them
//
// Then, when bit 5 is set, 3 bytes: the key's red, green and blue; when bit
// 6 is set, 2 bytes n (little-endian) and n bytes: the file --use-palette
// names (a GP32 palette file, or a picture with a palette), fewer when the
// input ends first; when bit 7 is set, 2 bytes: the first's bit 0 gives
// --reduce, bit 1 --dither, bit 2 --colors with the count 1 + the second
// byte (1, refused, to 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

constexpr std::size_t optionBytes = 3;

enum class OutputKind : std::uint8_t {
    raw,
    cSource,
    indexed,
    indexedRunLength,
    indexedWithPalette,
    indexedRunLengthWithPalette,
    cSourceAndIndexed,           // -t and -8: the index stream wins
    rawWithIdleIndexedOptions,   // -r and -pgp32 without -8 do nothing
};
constexpr int outputKindCount = 8;
constexpr std::uint8_t defaultFlipBit = 0x08;
constexpr std::uint8_t fixPngChecksumsBit = 0x10;
constexpr std::uint8_t keyBit = 0x20;
constexpr std::uint8_t usePaletteBit = 0x40;
constexpr std::uint8_t colorOptionsBit = 0x80;
constexpr std::uint8_t reduceBit = 0x01;
constexpr std::uint8_t ditherBit = 0x02;
constexpr std::uint8_t colorsBit = 0x04;

// Every letter the transform step knows, in both cases, and one it skips.
constexpr char letterForNibble[16] = {'\0', 'L', 'R', 'X', 'Y', 'l', 'r', 'x', 'y', 'q',
                                      'L',  'R', 'X', 'Y', 'q', 'X'};

struct Options {
    OutputKind output = OutputKind::raw;
    bool defaultFlip = true;
    bool fixPngChecksums = false;
    bool key = false;
    bool usePalette = false;
    bool colorOptions = false;
    std::string letters;  // the tail of -f when defaultFlip is false
};

// The fields after the option bytes, and the file.
struct Parts {
    std::uint8_t key[3] = {};  // red, green, blue
    const std::uint8_t* palette = nullptr;
    std::size_t paletteSize = 0;
    bool reduce = false;
    bool dither = false;
    int colors = 0;  // --colors, 1 to 256; 0 when not given
    const std::uint8_t* file = nullptr;
    std::size_t fileSize = 0;
};

inline Options decodeOptions(const std::uint8_t* bytes)
{
    Options options;
    options.output = static_cast<OutputKind>(bytes[0] & 0x07);
    options.defaultFlip = (bytes[0] & defaultFlipBit) != 0;
    options.fixPngChecksums = (bytes[0] & fixPngChecksumsBit) != 0;
    options.key = (bytes[0] & keyBit) != 0;
    options.usePalette = (bytes[0] & usePaletteBit) != 0;
    options.colorOptions = (bytes[0] & colorOptionsBit) != 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t nibble = (bytes[1 + i / 2] >> (4 * (i % 2))) & 0x0F;
        if (nibble == 0)
            break;
        options.letters += letterForNibble[nibble];
    }
    return options;
}

// The fields and the file of an input of `size` bytes at `data` (option
// bytes included); false when it ends before its fields.
inline bool splitInput(const Options& options, const std::uint8_t* data, std::size_t size, Parts& parts)
{
    std::size_t at = optionBytes;
    if (options.key) {
        if (size - at < 3)
            return false;
        for (int i = 0; i < 3; ++i)
            parts.key[i] = data[at + std::size_t(i)];
        at += 3;
    }
    if (options.usePalette) {
        if (size - at < 2)
            return false;
        const std::size_t declared = std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
        at += 2;
        parts.palette = data + at;
        parts.paletteSize = declared < size - at ? declared : size - at;
        at += parts.paletteSize;
    }
    if (options.colorOptions) {
        if (size - at < 2)
            return false;
        parts.reduce = (data[at] & reduceBit) != 0;
        parts.dither = (data[at] & ditherBit) != 0;
        parts.colors = (data[at] & colorsBit) != 0 ? 1 + data[at + 1] : 0;
        at += 2;
    }
    parts.file = data + at;
    parts.fileSize = size - at;
    return true;
}

// The option bytes for an output kind and up to four letter nibbles.
inline void encodeOptions(std::uint8_t* bytes, OutputKind output, bool defaultFlip, const std::uint8_t (&nibbles)[4],
                          bool fixPngChecksums = false, bool key = false, bool usePalette = false,
                          bool colorOptions = false)
{
    bytes[0] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(output) | (defaultFlip ? defaultFlipBit : 0) |
                                         (fixPngChecksums ? fixPngChecksumsBit : 0) | (key ? keyBit : 0) |
                                         (usePalette ? usePaletteBit : 0) | (colorOptions ? colorOptionsBit : 0));
    bytes[1] = static_cast<std::uint8_t>(nibbles[0] | nibbles[1] << 4);
    bytes[2] = static_cast<std::uint8_t>(nibbles[2] | nibbles[3] << 4);
}

}  // namespace fuzzinput
