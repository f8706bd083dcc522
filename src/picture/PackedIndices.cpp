/*
 * Spreads packed indices by shift and mask; the switch picks the depth once per call, so the loops
 * run on compile-time constants.
 */
#include "picture/PackedIndices.h"

namespace {

template <int Bits>
void unpack(const std::uint8_t* packed, std::uint8_t* indices, std::size_t count)
{
    constexpr std::size_t perByte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    const std::size_t wholeBytes = count / perByte;
    for (std::size_t i = 0; i < wholeBytes; ++i) {
        const unsigned byte = packed[i];
        // At 2 bits, 0xB4 is shifted by 6, 4, 2 and 0, giving 2, 3, 1, 0.
        for (std::size_t k = 0; k < perByte; ++k)
            indices[i * perByte + k] = static_cast<std::uint8_t>(byte >> (8 - Bits * (k + 1)) & mask);
    }
    // Ten 2-bit pixels leave two in packed[2]; with no remainder, packed[wholeBytes] is not read.
    const std::size_t rest = count % perByte;
    for (std::size_t k = 0; k < rest; ++k)
        indices[wholeBytes * perByte + k] = static_cast<std::uint8_t>(packed[wholeBytes] >> (8 - Bits * (k + 1)) & mask);
}

}  // namespace

void unpackIndices(const std::uint8_t* packed, std::uint8_t* indices, std::size_t count, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        unpack<1>(packed, indices, count);
        break;
    case 2:
        unpack<2>(packed, indices, count);
        break;
    case 4:
        unpack<4>(packed, indices, count);
        break;
    // Another depth leaves `indices` unwritten.
    default:
        break;
    }
}
