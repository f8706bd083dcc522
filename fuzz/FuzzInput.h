// The layout of one fuzz input, shared by the fuzz target and the seed maker:
// three option bytes, then the bitmap or PNG file itself.
//
//   byte 0, bits 0-2  the output kind (OutputKind below)
//   byte 0, bit 3     set: no -f at all, so the default vertical flip
//   byte 0, bit 4     set: a PNG's chunk checksums are made right before it is
//                     converted, so that mutations reach past the checksum
//                     test into the image data
//   bytes 1-2         four nibbles, low nibble of byte 1 first: the letters
//                     of -f in order (letterForNibble); a nibble 0 ends them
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

// Every letter the transform step knows, in both cases, and one it skips.
constexpr char letterForNibble[16] = {'\0', 'L', 'R', 'X', 'Y', 'l', 'r', 'x', 'y', 'q',
                                      'L',  'R', 'X', 'Y', 'q', 'X'};

struct Options {
    OutputKind output = OutputKind::raw;
    bool defaultFlip = true;
    bool fixPngChecksums = false;
    std::string letters;  // the tail of -f when defaultFlip is false
};

inline Options decodeOptions(const std::uint8_t* bytes)
{
    Options options;
    options.output = static_cast<OutputKind>(bytes[0] & 0x07);
    options.defaultFlip = (bytes[0] & defaultFlipBit) != 0;
    options.fixPngChecksums = (bytes[0] & fixPngChecksumsBit) != 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t nibble = (bytes[1 + i / 2] >> (4 * (i % 2))) & 0x0F;
        if (nibble == 0)
            break;
        options.letters += letterForNibble[nibble];
    }
    return options;
}

// The option bytes for an output kind and up to four letter nibbles.
inline void encodeOptions(std::uint8_t* bytes, OutputKind output, bool defaultFlip, const std::uint8_t (&nibbles)[4],
                          bool fixPngChecksums = false)
{
    bytes[0] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(output) | (defaultFlip ? defaultFlipBit : 0) |
                                         (fixPngChecksums ? fixPngChecksumsBit : 0));
    bytes[1] = static_cast<std::uint8_t>(nibbles[0] | nibbles[1] << 4);
    bytes[2] = static_cast<std::uint8_t>(nibbles[2] | nibbles[3] << 4);
}

}  // namespace fuzzinput
